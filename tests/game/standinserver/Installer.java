package standinserver;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Stands in for a server installer: it lays out libraries, an argument file and the start scripts, as the loaders'
 * installers do, with its own jar as the server's library.
 */
public final class Installer {
    private Installer() {}

    public static void main(String[] args) throws Exception {
        System.out.println("Installing with " + String.join(" ", args));
        Path library = Path.of("libraries", "standin", "server", "1.0");
        Files.createDirectories(library);
        Path self = Path.of(Installer.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        Files.copy(self, library.resolve("server.jar"), StandardCopyOption.REPLACE_EXISTING);
        Files.writeString(library.resolve("unix_args.txt"), "-cp libraries/standin/server/1.0/server.jar\nstandinserver.Server\n");
        Files.writeString(library.resolve("win_args.txt"), "-cp libraries/standin/server/1.0/server.jar;nothing\nstandinserver.Server\n");
        Files.writeString(Path.of("user_jvm_args.txt"), "-Dstandin.installed=true\n");
        Files.writeString(Path.of("run.sh"), "#!/usr/bin/env sh\njava @user_jvm_args.txt @libraries/standin/server/1.0/unix_args.txt \"$@\"\n");
        Files.writeString(Path.of("run.bat"), "java @user_jvm_args.txt @libraries/standin/server/1.0/win_args.txt %*\n");
        System.err.println("Installed");
    }
}
