package standin;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;

/** Stands in for the game: reports how it was started, then does as it is told. See game.ts for the other side. */
public final class Game {
    /** Relative to the working folder, which the launcher must have made the game folder. */
    static final Path FOLDER = Path.of("stand-in");

    private static final int POLL_MILLISECONDS = 20;

    private Game() {}

    public static void main(String[] args) throws Exception {
        run(args, Map.of());
    }

    /** {@code mods} gives the orders of each loaded mod by its id. */
    static void run(String[] args, Map<String, List<String>> mods) throws Exception {
        Files.createDirectories(FOLDER);
        var report = new Report(args);
        report.write(mods.keySet());
        Log.info("Setting user: " + report.playerName());
        Log.info("Backend library: LWJGL version 3.3.3");

        var orders = new Orders(mods.keySet());
        for (var ofMod : mods.values()) {
            orders.obey(ofMod);
        }
        var start = FOLDER.resolve("start.txt");
        orders.obey(Files.exists(start) ? Files.readAllLines(start) : List.of("window", "title"));

        while (Files.isDirectory(FOLDER)) {
            for (var file : newOrders()) {
                var lines = Files.readAllLines(file);
                Files.delete(file);
                orders.obey(lines);
            }
            Thread.sleep(POLL_MILLISECONDS);
        }
    }

    private static List<Path> newOrders() throws IOException {
        return filesIn(FOLDER).stream().filter(file -> file.toString().endsWith(".orders")).toList();
    }

    /** Sorted; none for a folder that is missing. */
    static List<Path> filesIn(Path folder) throws IOException {
        if (!Files.isDirectory(folder)) {
            return List.of();
        }
        try (var files = Files.list(folder)) {
            return files.sorted().toList();
        }
    }
}
