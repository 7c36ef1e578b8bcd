package standinserver;

import java.io.BufferedReader;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Properties;

/**
 * Stands in for a game server: it wants its EULA, answers the status ping on its port, runs a few console commands
 * and stops on "stop". It prints what it was started with, so that tests can read its command line.
 */
public final class Server {
    private Server() {}

    public static void main(String[] args) throws Exception {
        System.out.println("Starting stand-in server with " + String.join(" ", args));
        Properties eula = read(Path.of("eula.txt"));
        if (!"true".equals(eula.getProperty("eula"))) {
            System.out.println("You need to agree to the EULA in order to run the server.");
            System.exit(1);
        }
        Properties settings = read(Path.of("server.properties"));
        int port = Integer.parseInt(settings.getProperty("server-port", "25565"));
        String motd = settings.getProperty("motd", "A stand-in server");
        ServerSocket socket = new ServerSocket(port, 8, InetAddress.getLoopbackAddress());
        Thread pinger = new Thread(() -> answerPings(socket, motd));
        pinger.setDaemon(true);
        pinger.start();
        Path plugins = Path.of("plugins");
        if (Files.isDirectory(plugins)) {
            try (var jars = Files.list(plugins)) {
                jars.sorted().forEach(jar -> System.out.println("Loading plugin " + jar.getFileName()));
            }
        }
        System.err.println("Warning: this is no real server");
        System.out.println("Done (0.1s)! For help, type \"help\"");

        BufferedReader console = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = console.readLine()) != null; ) {
            if (line.equals("stop")) {
                System.out.println("Stopping the server");
                System.exit(0);
            } else if (line.startsWith("say ")) {
                System.out.println("[Server] " + line.substring(4));
            } else {
                System.out.println("Unknown command: " + line);
            }
        }
        // As a real server, it runs on without its console, until SIGTERM has it stop.
        Thread.sleep(Long.MAX_VALUE);
    }

    private static Properties read(Path path) throws IOException {
        Properties properties = new Properties();
        if (Files.exists(path)) {
            try (var reader = Files.newBufferedReader(path)) {
                properties.load(reader);
            }
        }
        return properties;
    }

    private static void answerPings(ServerSocket socket, String motd) {
        while (true) {
            try (Socket client = socket.accept()) {
                DataInputStream in = new DataInputStream(client.getInputStream());
                OutputStream out = client.getOutputStream();
                readPacket(in);
                readPacket(in);
                String status = "{\"version\":{\"name\":\"stand-in\",\"protocol\":767},"
                        + "\"players\":{\"max\":20,\"online\":0},\"description\":{\"text\":\"" + motd + "\"}}";
                ByteArrayOutputStream body = new ByteArrayOutputStream();
                writeVarInt(body, 0);
                byte[] text = status.getBytes(StandardCharsets.UTF_8);
                writeVarInt(body, text.length);
                body.write(text);
                writePacket(out, body.toByteArray());
                byte[] ping = readPacket(in);
                writePacket(out, ping);
            } catch (IOException ignored) {
                // The next client is answered all the same.
            }
        }
    }

    private static byte[] readPacket(DataInputStream in) throws IOException {
        byte[] packet = new byte[readVarInt(in)];
        in.readFully(packet);
        return packet;
    }

    private static void writePacket(OutputStream out, byte[] packet) throws IOException {
        ByteArrayOutputStream framed = new ByteArrayOutputStream();
        writeVarInt(framed, packet.length);
        framed.write(packet);
        out.write(framed.toByteArray());
        out.flush();
    }

    private static int readVarInt(InputStream in) throws IOException {
        int value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            int next = in.read();
            if (next < 0) {
                throw new IOException("end of stream");
            }
            value |= (next & 0x7f) << shift;
            if ((next & 0x80) == 0) {
                return value;
            }
        }
        throw new IOException("VarInt too long");
    }

    private static void writeVarInt(OutputStream out, int value) throws IOException {
        while ((value & ~0x7f) != 0) {
            out.write((value & 0x7f) | 0x80);
            value >>>= 7;
        }
        out.write(value);
    }
}
