package standin;

import java.io.IOException;
import java.io.InputStream;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.KeyFactory;
import java.security.MessageDigest;
import java.security.PublicKey;
import java.security.Signature;
import java.security.spec.X509EncodedKeySpec;
import java.util.Base64;
import java.util.HexFormat;
import java.util.List;
import java.util.regex.Pattern;

/**
 * A stand-in for the skin agent: before the game starts, it asks the skin server for the player's profile as the game
 * would, checks its signature with the JVM's own {@code Signature} against the key that the metadata publishes, and
 * fetches the skin. What it finds goes into system properties, which the report holds.
 */
public final class Agent {
    private Agent() {}

    public static void premain(String api) {
        System.setProperty("standin.agent.api", api);
        try {
            var metadata = decode(System.getProperty("authlibinjector.yggdrasil.prefetched"));
            var key = publicKey(field(metadata, "signaturePublickey").replace("\\n", "\n"));
            var uuid = option("--uuid").replace("-", "");
            var profile = get(api + "/sessionserver/session/minecraft/profile/" + uuid + "?unsigned=false");
            var text = new String(profile, StandardCharsets.UTF_8);
            var value = field(text, "value");
            var signature = Signature.getInstance("SHA1withRSA");
            signature.initVerify(key);
            signature.update(value.getBytes(StandardCharsets.US_ASCII));
            System.setProperty("standin.skin.verified",
                    Boolean.toString(signature.verify(Base64.getDecoder().decode(field(text, "signature")))));
            var skinUrl = field(decode(value).replaceAll(".*\"SKIN\":\\{", ""), "url");
            var skin = MessageDigest.getInstance("SHA-256").digest(get(skinUrl));
            System.setProperty("standin.skin.sha256", HexFormat.of().formatHex(skin));
        } catch (Exception error) {
            System.setProperty("standin.skin.error", error.toString());
        }
    }

    private static String decode(String base64) {
        return new String(Base64.getDecoder().decode(base64), StandardCharsets.UTF_8);
    }

    private static String field(String json, String key) {
        var found = Pattern.compile("\"" + Pattern.quote(key) + "\":\"((?:[^\"\\\\]|\\\\.)*)\"").matcher(json);
        if (!found.find()) {
            throw new IllegalStateException("no " + key + " in " + json);
        }
        return found.group(1);
    }

    private static PublicKey publicKey(String pem) throws Exception {
        var base64 = pem.replaceAll("-----[A-Z ]+-----", "").replaceAll("\\s", "");
        return KeyFactory.getInstance("RSA").generatePublic(new X509EncodedKeySpec(Base64.getDecoder().decode(base64)));
    }

    private static String option(String name) throws IOException {
        List<String> args = List.of(Files.readString(Path.of("/proc/self/cmdline")).split("\0"));
        return args.get(args.indexOf(name) + 1);
    }

    private static byte[] get(String url) throws IOException {
        var connection = URI.create(url).toURL().openConnection();
        try (InputStream in = connection.getInputStream()) {
            return in.readAllBytes();
        }
    }
}
