package standin;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Pattern;
import java.util.stream.Collectors;

/** Writes what the type {@code GameReport} in game.ts describes. */
final class Report {
    private static final Pattern ASSET_HASH = Pattern.compile("\"hash\"\\s*:\\s*\"((..)[0-9a-f]+)\"");

    private final List<String> args;
    private final Map<String, String> options = new TreeMap<>();

    Report(String[] args) {
        this.args = List.of(args);
        for (int at = 0; at + 1 < args.length; at++) {
            if (args[at].startsWith("--") && !args[at + 1].startsWith("--")) {
                options.put(args[at].substring(2), args[at + 1]);
            }
        }
    }

    /** The oldest versions take it as their first argument. */
    String playerName() {
        return options.getOrDefault("username", args.isEmpty() ? "" : args.get(0));
    }

    void write(Collection<String> mods) throws IOException {
        var classPath = List.of(System.getProperty("java.class.path").split(File.pathSeparator));
        var natives = Game.filesIn(Path.of(System.getProperty("java.library.path")));
        var assets = assets();
        var needed = new ArrayList<>(assets);
        classPath.forEach(entry -> needed.add(Path.of(entry)));

        var report = new TreeMap<String, Object>();
        report.put("pid", ProcessHandle.current().pid());
        report.put("command", List.of(Files.readString(Path.of("/proc/self/cmdline")).split("\0")));
        report.put("args", args);
        report.put("options", options);
        report.put("properties", System.getProperties());
        report.put("environment", System.getenv());
        report.put("maxHeapMb", Runtime.getRuntime().maxMemory() >> 20);
        report.put("classPath", classPath);
        report.put("natives", natives.stream().map(Path::getFileName).toList());
        report.put("assets", assets.stream().filter(Files::exists).count());
        report.put("missing", needed.stream().filter(Files::notExists).toList());
        report.put("mods", mods);

        var draft = Files.writeString(Game.FOLDER.resolve("report.draft"), json(report));
        Files.move(draft, Game.FOLDER.resolve("report.json"), StandardCopyOption.ATOMIC_MOVE);
    }

    /** The objects that the index names; without an index, the files that lie in the assets folder. */
    private List<Path> assets() throws IOException {
        if (!options.containsKey("assetsDir")) {
            return List.of();
        }
        var folder = Path.of(options.get("assetsDir"));
        if (!options.containsKey("assetIndex")) {
            try (var files = Files.walk(folder)) {
                return files.filter(Files::isRegularFile).toList();
            }
        }
        var index = Files.readString(folder.resolve("indexes/" + options.get("assetIndex") + ".json"));
        return ASSET_HASH.matcher(index).results()
                .map(hash -> folder.resolve("objects/" + hash.group(2) + "/" + hash.group(1)))
                .toList();
    }

    private static String json(Object value) {
        if (value instanceof Number) {
            return value.toString();
        }
        if (value instanceof Collection<?> items) {
            return items.stream().map(Report::json).collect(Collectors.joining(",", "[", "]"));
        }
        if (value instanceof Map<?, ?> members) {
            return members.entrySet().stream()
                    .map(member -> json(member.getKey()) + ":" + json(member.getValue()))
                    .collect(Collectors.joining(",", "{", "}"));
        }
        return value.toString().chars()
                .mapToObj(c -> c < ' ' || c == '"' || c == '\\' ? String.format("\\u%04x", c) : String.valueOf((char) c))
                .collect(Collectors.joining("", "\"", "\""));
    }
}
