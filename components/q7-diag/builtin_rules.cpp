/*
 * Holds the rule set that turns a crashed game's logs into an explanation and a proposed fix, as
 * one JSON text compiled into the program. Nothing here parses it: builtin_rules_document hands
 * out the whole text, so a slip in the JSON or in an expression still compiles. Each rule pairs
 * regular expressions with a sentence for the player, and names a fix kind with its arguments.
 * Those kinds and argument names are a contract with apply_fix, which compares them as plain
 * strings and answers an unknown kind with an error, so a rename has to be made on both sides.
 */
#include "q7-diag/rules.hpp"

namespace q7::diag {

namespace {

// Each explanation is one sentence or two for the player; "{name}" is filled from what the expressions captured.
constexpr std::string_view document = R"json({
  "version": 1,
  "rules": [
    {
      "id": "jvm.address_space_32bit",
      "match": ["Could not load image: Out of memory", "_beginthreadex failed.*?\\(ENOMEM\\)"],
      "explain": {"en": "This is a 32-bit Java, which can use only about 2 GB whatever the memory limit, and less on computers with many cores. Play with a 64-bit Java, or lower the memory limit."},
      "fix": null
    },
    {
      "id": "jvm.unrecognized_option",
      "match": ["Unrecognized VM option '(?P<arg>[^'=]+)", "Unrecognized option: (?P<arg>\\S+)"],
      "explain": {"en": "Java doesn't know the extra Java argument {arg}, so it would not start."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "{arg}"}}
    },
    {
      "id": "jvm.experimental_option",
      "match": ["VM option '(?P<arg>[^']+)' is experimental and must be enabled via"],
      "explain": {"en": "The Java argument {arg} is experimental, and Java refused to start with it."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "{arg}"}}
    },
    {
      "id": "jvm.improper_option",
      "match": ["Improperly specified VM option '(?P<arg>[^'=]+)"],
      "explain": {"en": "The Java argument {arg} has a value that Java can't read."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "{arg}"}}
    },
    {
      "id": "jvm.gc_conflict",
      "match": ["Conflicting collector combinations in option list", "Multiple garbage collectors selected"],
      "explain": {"en": "The Java arguments turn on two garbage collectors at once, and Java can run only one."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "GC"}}
    },
    {
      "id": "jvm.initial_heap_gt_max",
      "match": ["Initial heap size set to a larger value than the maximum heap size"],
      "explain": {"en": "The Java argument -Xms asks for more memory at the start than the memory limit allows."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "-Xms"}}
    },
    {
      "id": "jvm.stack_too_small",
      "match": ["The (?:Java )?thread stack size specified is too small"],
      "explain": {"en": "The Java argument -Xss makes each thread's stack too small for Java to start."},
      "fix": {"kind": "remove_jvm_arg", "args": {"arg": "-Xss"}}
    },
    {
      "id": "jvm.too_small_heap",
      "match": ["Too small (?:maximum|initial) heap"],
      "explain": {"en": "The memory limit is far too small for the game to start."},
      "fix": {"kind": "raise_memory", "args": {}}
    },
    {
      "id": "jvm.heap_too_large",
      "match": ["Invalid (?:maximum|initial) heap size: (?P<arg>\\S+)", "Could not reserve enough space for (?P<arg>\\d+KB) object heap"],
      "explain": {"en": "The memory limit ({arg}) is more than this computer can give Java."},
      "fix": {"kind": "raise_memory", "args": {}}
    },
    {
      "id": "jvm.hs_err_oom",
      "match": ["(?s)A fatal error has been detected by the Java Runtime Environment.{0,400}?(?:OutOfMemory|Out of Memory)", "OutOfMemory encountered: Java heap space"],
      "explain": {"en": "Java ran out of memory and stopped at once, leaving a fatal error log."},
      "fix": {"kind": "raise_memory", "args": {}}
    },
    {
      "id": "jvm.heap_oom",
      "match": ["java\\.lang\\.OutOfMemoryError(?:: Java heap space|: GC overhead limit exceeded| thrown from the UncaughtExceptionHandler)"],
      "explain": {"en": "The game ran out of memory."},
      "fix": {"kind": "raise_memory", "args": {}}
    },
    {
      "id": "java.launchwrapper_needs_java8",
      "match": ["ClassLoaders\\$AppClassLoader cannot be cast to class java\\.net\\.URLClassLoader"],
      "explain": {"en": "This old version of Forge runs only on Java 8."},
      "fix": {"kind": "set_java", "args": {"major": "8"}}
    },
    {
      "id": "java.module_major_minor",
      "match": ["Unsupported major\\.minor version (?P<classver>\\d+)"],
      "explain": {"en": "This game version needs Java {classver_java} or newer."},
      "fix": {"kind": "set_java", "args": {"major": "{classver_java}"}}
    },
    {
      "id": "java.class_version",
      "match": ["compiled by a more recent version of the Java Runtime \\(class file version (?P<classver>[\\d.]+)\\)"],
      "explain": {"en": "This game version needs Java {classver_java} or newer."},
      "fix": {"kind": "set_java", "args": {"major": "{classver_java}"}}
    },
    {
      "id": "fabric.loader_too_old",
      "match": ["requires version (?P<need>\\S+) or later of mod 'Fabric Loader' \\(fabricloader\\), but only the wrong version is present"],
      "exit_zero": true,
      "explain": {"en": "A mod needs Fabric Loader {need} or newer."},
      "fix": {"kind": "update_loader", "args": {}}
    },
    {
      "id": "fabric.wrong_minecraft",
      "match": ["Mod '(?P<name>[^']+)' \\((?P<mods>[^)]+)\\) \\S+ requires .*?of 'Minecraft' \\(minecraft\\), but only the wrong version is present: (?P<have>[^\\s!]+)"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "{name} is made for another game version and can't load on {have}."},
      "fix": {"kind": "disable_mod", "args": {"mods": "{mods}"}}
    },
    {
      "id": "fabric.incompatible",
      "match": ["Mod '(?P<byname>[^']+)' \\((?P<by>[^)]+)\\) \\S+ is incompatible with .*?of mod '(?P<name>[^']+)' \\((?P<mods>[^)]+)\\)"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "{byname} doesn't work with the installed version of {name}, which needs updating."},
      "fix": {"kind": "install_dep", "args": {"mods": "{mods}", "names": "{name}"}}
    },
    {
      "id": "fabric.wrong_dep_version",
      "match": ["Mod '(?P<byname>[^']+)' \\([^)]+\\) \\S+ requires .*?\\S+.*? of mod '(?P<name>[^']+)' \\((?P<mods>[^)]+)\\), but only the wrong version is present"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "{byname} needs another version of {name}."},
      "fix": {"kind": "install_dep", "args": {"mods": "{mods}", "names": "{name}"}}
    },
    {
      "id": "fabric.missing_dep",
      "match": ["Mod '(?P<byname>[^']+)' \\([^)]+\\) \\S+ requires .*?of mod '(?P<name>[^']+)' \\((?P<mods>[^)]+)\\), which is missing", "requires .*?\\S+.*? of (?:mod )?(?P<mods>[a-z0-9_-]+), which is missing"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "A mod needs {mods}, which isn't installed."},
      "fix": {"kind": "install_dep", "args": {"mods": "{mods}", "names": "{name}"}}
    },
    {
      "id": "fabric.corrupt_jar",
      "match": ["Error analyzing \\[(?P<file>[^\\]]+)\\]: java\\.util\\.zip\\.Zip(?:File)?Exception"],
      "explain": {"en": "A mod file is damaged: {file}"},
      "fix": {"kind": "repair_files", "args": {}}
    },
    {
      "id": "forge.wrong_minecraft",
      "match": ["Mod ID: 'minecraft', Requested by: '(?P<mods>[^']+)', Expected range: '(?P<range>[^']+)', Actual version: '(?P<have>[^']+)'"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "{mods} is made for another game version ({range}) and can't load on {have}."},
      "fix": {"kind": "disable_mod", "args": {"mods": "{mods}"}}
    },
    {
      "id": "forge.missing_dep",
      "match": ["Mod ID: '(?P<mods>[^']+)', Requested by: '(?P<by>[^']+)', Expected range: '(?P<range>[^']+)', Actual version: '\\[MISSING\\]'"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "{by} needs the mod {mods} ({range}), which isn't installed."},
      "fix": {"kind": "install_dep", "args": {"mods": "{mods}"}}
    },
    {
      "id": "forge.corrupt_jar",
      "match": ["UnionFileSystem\\$NoSuchFileException: (?P<file>\\S+)", "Invalid or corrupt jarfile (?P<file>\\S+)"],
      "explain": {"en": "A mod file is damaged: {file} is missing inside it."},
      "fix": {"kind": "repair_files", "args": {}}
    },
    {
      "id": "legacyforge.duplicate",
      "match": ["Found a duplicate mod (?P<mod>[A-Za-z0-9_-]+) at"],
      "exit_zero": true,
      "explain": {"en": "Two copies of {mod} are installed."},
      "fix": {"kind": "remove_duplicate", "args": {"mod": "{mod}"}}
    },
    {
      "id": "legacyforge.missing_dep",
      "match": ["requires \\[(?P<mods>[A-Za-z0-9_-]+)@"],
      "collect": true,
      "exit_zero": true,
      "explain": {"en": "A mod needs {mods}, which isn't installed."},
      "fix": {"kind": "install_dep", "args": {"mods": "{mods}"}}
    },
    {
      "id": "game.corrupt_client",
      "match": ["Could not find or load main class net\\.minecraft", "ClassNotFoundException: net\\.minecraft\\.client\\.main\\.Main", "NoClassDefFoundError: net/minecraft/"],
      "explain": {"en": "A game file is damaged or missing. Repair checks every file and downloads the broken ones again."},
      "fix": {"kind": "repair_files", "args": {}}
    },
    {
      "id": "game.corrupt_library",
      "match": ["NoClassDefFoundError: (?P<cls>(?:com/mojang|org/lwjgl|io/netty|com/google|org/apache|it/unimi|joptsimple|oshi|org/slf4j)\\S*)", "java\\.util\\.zip\\.ZipException: (?:invalid LOC header|zip END header not found|invalid CEN header)"],
      "explain": {"en": "A library of the game is damaged ({cls}). Repair checks every file and downloads the broken ones again."},
      "fix": {"kind": "repair_files", "args": {}}
    },
    {
      "id": "gpu.driver",
      "match": ["(?:EXCEPTION_ACCESS_VIOLATION|C  \\[).*?(?:atio6axx|atig6pxx|ig[a-z0-9]*icd64|nvoglv64)\\.dll", "C  \\[(?:libnvidia-glcore|[^\\]\\s]*_dri\\.so|libgallium)", "WGL: The driver does not appear to support OpenGL", "GLX: Failed to create context", "Pixel format not accelerated"],
      "explain": {"en": "The graphics driver crashed, or it doesn't support OpenGL. Updating the graphics driver usually helps."},
      "fix": {"kind": "update_gpu_driver", "args": {"url": "https://help.minecraft.net/"}}
    }
  ]
})json";

} // namespace

// The view points at a string literal, so it stays valid for the whole run and callers may keep it
// or slices of it without copying. A rule whose fix is null yields advice only, because apply_fix
// answers a diagnosis without a fix with the noAutoFix reason. Argument values are matched loosely
// further on: remove_jvm_arg drops each argument that contains the value, so "GC" removes both
// -XX:+UseG1GC and -XX:+UseZGC, and "-Xms" removes -Xms4G whatever its size.
std::string_view builtin_rules_document()
{
    // Escapes in this text pass through two readers. The raw literal leaves backslashes alone, so
    // \\S in the source is still \\S for the JSON parser, which makes it \S for the regular
    // expression; a single backslash before S would be invalid JSON. Captures stop where the fix
    // needs them to: "Unrecognized VM option 'MaxFoo=3'" captures MaxFoo, without the value, and
    // that still finds -XX:MaxFoo=3 among the arguments. No expression captures classver_java, so
    // it has to be supplied from classver by whoever fills in the placeholders.
    return document;
}

} // namespace q7::diag
