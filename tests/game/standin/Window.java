package standin;

import java.io.DataInputStream;
import java.io.IOException;
import java.net.UnixDomainSocketAddress;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;

/** A top-level window, made by speaking the X11 protocol directly: the test runtime has no desktop module. */
final class Window {
    private static final int CREATE_WINDOW = 1;
    private static final int MAP_WINDOW = 8;
    private static final int INTERN_ATOM = 16;
    private static final int CHANGE_PROPERTY = 18;

    private static final int REPLY = 1;
    private static final int MAP_NOTIFY = 19;
    private static final int CLIENT_MESSAGE = 33;
    private static final int MESSAGE_SIZE = 32;

    private static final int INPUT_OUTPUT = 1;
    private static final int BACKGROUND_AND_EVENT_MASK = 0x802;
    private static final int STRUCTURE_EVENTS = 0x20000;
    private static final int GRASS = 0x5d9b3a;
    private static final int WIDTH = 320;
    private static final int HEIGHT = 200;

    private final SocketChannel server;
    private final DataInputStream input;
    private int id;
    private int root;

    private Window() throws IOException {
        var display = System.getenv("DISPLAY").replaceAll("^:|\\..*$", "");
        server = SocketChannel.open(UnixDomainSocketAddress.of("/tmp/.X11-unix/X" + display));
        input = new DataInputStream(Channels.newInputStream(server));
    }

    /** Returns once the window shows. */
    static void open(Runnable onClose) throws IOException {
        var window = new Window();
        window.greet();
        window.show();
        var listener = new Thread(() -> {
            try {
                while (true) {
                    window.await(CLIENT_MESSAGE);
                    onClose.run();
                }
            } catch (IOException displayClosed) {
                Runtime.getRuntime().halt(1);
            }
        });
        listener.setDaemon(true);
        listener.start();
    }

    /** Big-endian, version 11, no authorisation. */
    private void greet() throws IOException {
        server.write(ByteBuffer.allocate(12).put(0, (byte) 'B').putShort(2, (short) 11));
        var head = ByteBuffer.wrap(input.readNBytes(8));
        var setup = ByteBuffer.wrap(input.readNBytes(4 * head.getChar(6)));
        int vendorLength = setup.getChar(16);
        int formatCount = setup.get(21);
        id = setup.getInt(4);
        root = setup.getInt(32 + padded(vendorLength) + 8 * formatCount);
    }

    private void show() throws IOException {
        request(CREATE_WINDOW, words(id, root, 0, WIDTH << 16 | HEIGHT, INPUT_OUTPUT, 0, BACKGROUND_AND_EVENT_MASK, GRASS,
                STRUCTURE_EVENTS), new byte[0]);
        setProperty("WM_NAME", "STRING", Byte.SIZE, "Stand-in game".getBytes(StandardCharsets.US_ASCII));
        setProperty("WM_PROTOCOLS", "ATOM", Integer.SIZE, words(atom("WM_DELETE_WINDOW")));
        setProperty("_NET_WM_PID", "CARDINAL", Integer.SIZE, words((int) ProcessHandle.current().pid()));
        request(MAP_WINDOW, words(id), new byte[0]);
        await(MAP_NOTIFY);
    }

    private void setProperty(String name, String type, int bits, byte[] value) throws IOException {
        request(CHANGE_PROPERTY, words(id, atom(name), atom(type), bits << 24, value.length * Byte.SIZE / bits), value);
    }

    private int atom(String name) throws IOException {
        request(INTERN_ATOM, words(name.length() << 16), name.getBytes(StandardCharsets.US_ASCII));
        return await(REPLY).getInt(8);
    }

    private void request(int opcode, byte[] fields, byte[] data) throws IOException {
        var size = Integer.BYTES + fields.length + padded(data.length);
        server.write(ByteBuffer.allocate(size).putInt(opcode << 24 | size / 4).put(fields).put(data).rewind());
    }

    private ByteBuffer await(int kind) throws IOException {
        var message = new byte[MESSAGE_SIZE];
        do {
            input.readFully(message);
        } while ((message[0] & 0x7f) != kind);
        return ByteBuffer.wrap(message);
    }

    private static byte[] words(int... values) {
        var bytes = ByteBuffer.allocate(Integer.BYTES * values.length);
        bytes.asIntBuffer().put(values);
        return bytes.array();
    }

    private static int padded(int length) {
        return (length + 3) / 4 * 4;
    }
}
