package standin;

import java.io.File;
import java.io.FileDescriptor;
import java.io.FileNotFoundException;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.time.LocalTime;
import java.time.format.DateTimeFormatter;

/** Logs as the game does: plain lines into logs/latest.log, and log4j's XML to the output when that is configured. */
final class Log {
    static final PrintStream OUT = utf8(new FileOutputStream(FileDescriptor.out));
    static final PrintStream ERR = utf8(new FileOutputStream(FileDescriptor.err));

    private static final String THREAD = "Render thread";
    private static final DateTimeFormatter CLOCK = DateTimeFormatter.ofPattern("HH:mm:ss");
    private static final boolean AS_XML = System.getProperty("log4j.configurationFile") != null;
    private static final PrintStream FILE = openFile();

    private Log() {}

    static void info(String message) {
        event("INFO", message, "");
    }

    /** {@code trace} is empty, or whole lines. */
    static synchronized void event(String level, String message, String trace) {
        var plain = "[" + CLOCK.format(LocalTime.now()) + "] [" + THREAD + "/" + level + "]: " + message + "\n" + trace;
        FILE.print(plain);
        OUT.print(AS_XML ? xml(level, message, trace) : plain);
    }

    private static String xml(String level, String message, String trace) {
        return "<log4j:Event logger=\"standin\" timestamp=\"" + System.currentTimeMillis() + "\" level=\"" + level
                + "\" thread=\"" + THREAD + "\">\n"
                + "  <log4j:Message><![CDATA[" + message + "]]></log4j:Message>\n"
                + (trace.isEmpty() ? "" : "  <log4j:Throwable><![CDATA[" + trace + "]]></log4j:Throwable>\n")
                + "</log4j:Event>\n";
    }

    private static PrintStream utf8(FileOutputStream stream) {
        return new PrintStream(stream, true, StandardCharsets.UTF_8);
    }

    private static PrintStream openFile() {
        new File("logs").mkdirs();
        try {
            return utf8(new FileOutputStream("logs/latest.log"));
        } catch (FileNotFoundException error) {
            throw new UncheckedIOException(error);
        }
    }
}
