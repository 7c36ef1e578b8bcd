package standin;

import java.io.IOException;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.LocalDateTime;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.Semaphore;

/** Carries out the orders that the type {@code Order} in game.ts describes. */
final class Orders {
    private static final int CRASH_EXIT_CODE = 255;

    private final Set<String> mods;

    Orders(Set<String> mods) {
        this.mods = mods;
    }

    /** The second JVM of "leave-child". */
    public static void main(String[] args) {
        waitForever();
    }

    void obey(List<String> orders) throws Exception {
        for (var order : orders) {
            obey(order.replace("\\n", "\n"));
        }
    }

    private void obey(String order) throws Exception {
        var rest = afterFirstWord(order);
        switch (firstWord(order)) {
            case "window" -> Window.open(rest.equals("deaf") ? () -> Log.info("Not closing") : Orders::quit);
            case "title" -> Log.info("Sound engine started");
            case "log" -> Log.event(firstWord(rest), afterFirstWord(rest), "");
            case "stdout" -> Log.OUT.println(rest);
            case "stderr" -> Log.ERR.println(rest);
            case "flood" -> flood(Integer.parseInt(rest));
            case "sleep" -> Thread.sleep(Long.parseLong(rest));
            case "exit" -> System.exit(Integer.parseInt(rest));
            case "crash" -> crash(new RuntimeException(rest));
            case "exhaust-heap" -> exhaustHeap();
            case "ignore-sigterm" -> Runtime.getRuntime().addShutdownHook(new Thread(Orders::waitForever));
            case "leave-child" -> leaveChild();
            case "with" -> obey(mods.contains(firstWord(rest)) ? List.of(afterFirstWord(rest)) : List.of());
            default -> throw new IllegalArgumentException("unknown order: " + order);
        }
    }

    private static String firstWord(String text) {
        return text.split(" ", 2)[0];
    }

    private static String afterFirstWord(String text) {
        return text.contains(" ") ? text.split(" ", 2)[1] : "";
    }

    private static void quit() {
        Log.info("Stopping!");
        System.exit(0);
    }

    private static void waitForever() {
        new Semaphore(0).acquireUninterruptibly();
    }

    private static void flood(int count) {
        for (int line = 1; line <= count; line++) {
            Log.info("Line " + line + " of " + count);
        }
    }

    private static void exhaustHeap() throws IOException {
        var hoard = new ArrayList<byte[]>();
        try {
            while (true) {
                hoard.add(new byte[1 << 20]);
            }
        } catch (OutOfMemoryError error) {
            hoard.clear();
            crash(error);
        }
    }

    private static void crash(Throwable cause) throws IOException {
        var trace = new StringWriter();
        cause.printStackTrace(new PrintWriter(trace));
        Log.event("FATAL", "Unreported exception thrown!", trace.toString());

        var now = LocalDateTime.now();
        var file = Path.of("crash-reports", String.format("crash-%tF_%<tH.%<tM.%<tS-client.txt", now)).toAbsolutePath();
        var report = String.format(
                "---- Minecraft Crash Report ----%n%nTime: %tF %<tT%nDescription: Unexpected error%n%n%s", now, trace);
        Files.createDirectories(file.getParent());
        Files.writeString(file, report);
        Log.OUT.println(report + "#@!@# Game crashed! Crash report saved to: #@!@# " + file);
        System.exit(CRASH_EXIT_CODE);
    }

    private static void leaveChild() throws IOException {
        var java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        var classPath = System.getProperty("java.class.path");
        var child = new ProcessBuilder(java, "-cp", classPath, Orders.class.getName()).start();
        Log.info("Started child " + child.pid());
    }
}
