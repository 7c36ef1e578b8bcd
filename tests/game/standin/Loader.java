package standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.regex.Pattern;
import java.util.zip.ZipFile;

/** Stands in for a mod loader. It lies in a jar of its own, so mods load only where the loader was installed. */
public final class Loader {
    private static final Pattern MOD_ID = Pattern.compile("\"id\"\\s*:\\s*\"([^\"]+)\"");

    private Loader() {}

    public static void main(String[] args) throws Exception {
        var mods = new LinkedHashMap<String, List<String>>();
        for (var file : Game.filesIn(Path.of("mods"))) {
            if (!file.toString().endsWith(".jar")) {
                continue;
            }
            try (var jar = new ZipFile(file.toFile())) {
                var id = MOD_ID.matcher(text(jar, "fabric.mod.json"));
                if (id.find()) {
                    mods.put(id.group(1), text(jar, "stand-in.txt").lines().toList());
                }
            }
        }
        Log.info("Loading " + mods.size() + " mods:" + String.join("", mods.keySet().stream().map("\n\t- "::concat).toList()));
        Game.run(args, mods);
    }

    private static String text(ZipFile jar, String name) throws IOException {
        var entry = jar.getEntry(name);
        return entry == null ? "" : new String(jar.getInputStream(entry).readAllBytes(), StandardCharsets.UTF_8);
    }
}
