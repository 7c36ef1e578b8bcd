// Written by scripts/generate-api from the back end's table of commands. Do not edit.

export type AccountKind = "guest" | "q7Id";

export type AccountRemoved = {
  accounts: AccountsView;
  revoked: boolean | null;
};

export type AccountsView = {
  accounts: Entry[];
  active: string | null;
  byInstance: Record<string, string>;
  wardrobeMoved: string[];
  secretBackend: SecretBackend;
  secretFallback: string | null;
};

export type ActionLink = {
  action: LinkAction;
  sub: string;
  slug: string;
  ver: string | null;
};

export type AppInfo = {
  productName: string;
  version: string;
  dataDir: string;
  dataDirSource: DataDirSource;
  totalRamMb: number;
  portable: boolean;
};

export type Arch = "x64" | "x86" | "arm64" | "arm32";

export type BgMode = "off" | "daily" | "pick";

export type BytesProgress = {
  id: number;
  done: number;
  total: number;
  bps: number;
};

export type CodeLink = {
  code: string;
};

export type ContentKind = "mod" | "modpack" | "resourcePack" | "shader" | "dataPack" | "world";

export type ContentSource = "hubkvn" | "modrinth" | "curseForge" | "local" | "hangar" | "spiget" | "polymart" | "technic" | "github";

export type CrashReports = "ask" | "always" | "never";

export type DataDirSource = "env" | "pointer" | "default";

export type DeepLink = ({ kind: "action" } & ActionLink) | ({ kind: "code" } & CodeLink);

export type DoneProgress = {
  id: number;
};

export type DropPhase = "enter" | "leave" | "drop";

export type Entry = {
  id: string;
  kind: AccountKind;
  nick: string;
  uuid: string;
  uid?: number | null;
  displayName?: string | null;
  slug?: string | null;
  avatar?: string | null;
  signedOut: boolean;
  added: string;
};

export type ErrorCode = "network" | "http" | "hashMismatch" | "sizeMismatch" | "io" | "parse" | "unsafePath" | "notFound" | "unsupported" | "offline" | "process" | "database" | "other";

export type ErrorInfo = {
  code: ErrorCode;
  message: string;
  context: Record<string, string>;
};

export type FailedProgress = {
  id: number;
  error: ErrorInfo;
};

export type FileDrop = {
  phase: DropPhase;
  paths: string[];
};

export type FileProgress = {
  id: number;
  path: string;
};

export type GlInfo = {
  major: number;
  minor: number;
  version: string;
  renderer: string;
  vendor: string;
  source: string;
};

export type GlWarning = {
  have: string;
  need: string;
  renderer: string;
  suggest: string | null;
};

export type InstalledContent = {
  source: ContentSource;
  projectId: string | null;
  versionId: string | null;
  contentType: ContentKind;
  file: string;
  sha1: string;
  locked: boolean;
  fromPack: boolean;
  enabled: boolean;
  slug?: string | null;
  managed?: string | null;
};

export type Instance = {
  id: string;
  name: string;
  mc: string;
  loader: LoaderSpec;
  loaderProfileId?: string | null;
  java: JavaChoice;
  memoryMb: number | null;
  jvmArgs: string[];
  window: [number, number] | null;
  content: InstalledContent[];
  pack: PackOrigin | null;
  prereleaseUpdates: boolean;
  perf?: PerfState | null;
  shared?: SharedFolders;
  created: string;
  lastPlayed: string | null;
  playSeconds: number;
};

export type InstancePatch = {
  name?: string | null;
  memoryMb?: number | null;
  java?: JavaChoice | null;
  jvmArgs?: string | null;
  window?: [number, number] | null;
  prereleaseUpdates?: boolean | null;
};

export type InstanceView = Instance & {
  running: boolean;
  busy: boolean;
};

export type JavaAuto = {
  value?: null;
};

export type JavaChoice = ({ kind: "auto" } & JavaAuto) | ({ kind: "major" } & JavaMajor) | ({ kind: "path" } & JavaPath) | ({ kind: "vendor" } & JavaVendor);

export type JavaMajor = {
  value: number;
};

export type JavaPath = {
  value: string;
};

export type JavaPlan = {
  source: string;
  major: number;
  component: string | null;
  target: string;
};

export type JavaVendor = {
  value: string;
};

export type Jvm32Cap = {
  requestedMb: number;
  capMb: number;
};

export type LastLog = {
  path: string | null;
  lines: LogLine[];
  truncated: boolean;
};

export type LaunchStage = "meta" | "java" | "libraries" | "assets" | "loader" | "content" | "launch";

export type LinkAction = "content.install" | "seed.play" | "server.join" | "schematic.drop" | "skin.apply" | "cape.apply" | "bedrock.import" | "tool.open" | "model.install";

export type LinkRefusal = "tooLong" | "badChars" | "badScheme" | "badPath" | "unknownAction" | "missingId" | "badQuery" | "unknownParam" | "duplicateParam" | "badId" | "badVersion" | "unexpectedQuery" | "badCode";

export type LinkResult = {
  ok: boolean;
  link: DeepLink | null;
  reason: LinkRefusal | null;
  raw: string;
};

export type LoaderKind = "vanilla" | "fabric" | "quilt" | "neoforge" | "forge" | "legacyfabric" | "babric";

export type LoaderSpec = {
  loader: LoaderKind;
  version: string | null;
};

export type LoaderVersion = {
  version: string;
  stable: boolean;
  recommended: boolean;
};

export type LogBatch = {
  id: number;
  lines: LogLine[];
};

export type LogLevel = "info" | "warn" | "error" | "debug";

export type LogLine = {
  level: LogLevel;
  text: string;
};

export type LogProgress = {
  id: number;
  stream: LogStream;
  line: string;
};

export type LogStream = "stdout" | "stderr";

export type LowRam = {
  totalMb: number;
};

export type ManyMods = {
  mods: number;
  totalMb: number;
};

export type McVersionRow = {
  id: string;
  kind: string;
  releaseTime: string;
};

export type McVersions = {
  latestRelease: string;
  latestSnapshot: string;
  versions: McVersionRow[];
  offline: boolean;
};

export type MemoryWarning = ({ code: "lowRam" } & LowRam) | ({ code: "requestedTooHigh" } & RequestedTooHigh) | ({ code: "manyMods" } & ManyMods) | ({ code: "jvm32Cap" } & Jvm32Cap);

export type NewInstance = {
  name: string;
  mc: string;
  loader: LoaderKind;
  loaderVersion?: string | null;
};

export type PackOrigin = {
  project: ProjectRef | null;
  versionId: string | null;
  name: string;
};

export type PerfState = {
  level: string | null;
  savedOptions: Record<string, string | null>;
  suggested: boolean;
};

export type PlatformCheck = {
  status: PlatformFit;
  platform: string;
  execArch: Arch | null;
  java: JavaPlan | null;
  reason: UnsupportedCause | null;
  javaMajor: number;
  missingNatives: string[];
  substitutedNatives: number;
  skippedNatives: string[];
};

export type PlatformFit = "native" | "substituted" | "emulated" | "otherArch" | "unsupported";

export type PlayCheck = {
  compat: PlatformCheck | null;
  platformLabel: string;
  mc: string;
  ram: MemoryWarning[];
  gl: GlWarning | null;
  suggest: string[];
};

export type Progress = ({ kind: "stage" } & StageProgress) | ({ kind: "bytes" } & BytesProgress) | ({ kind: "file" } & FileProgress) | ({ kind: "done" } & DoneProgress) | ({ kind: "failed" } & FailedProgress) | ({ kind: "log" } & LogProgress);

export type ProjectRef = {
  source: ContentSource;
  id: string;
};

export type RecommendedVersion = {
  version: string;
  latest: string;
  platformLabel: string;
};

export type RequestedTooHigh = {
  requestedMb: number;
  totalMb: number;
  safeMb: number;
};

export type SecretBackend = "credentialManager" | "keychain" | "secretService" | "encryptedFile";

export type Settings = {
  nick: string | null;
  theme: string;
  language: string;
  defaultMemoryMb: number | null;
  selectedInstance: string | null;
  updateChannel: UpdateChannel;
  updateChannelChosen: boolean;
  autoUpdate: boolean;
  hideWhilePlaying: boolean;
  crashReports: CrashReports;
  telemetry: boolean;
  bgMode: BgMode;
  bgId: string | null;
};

export type SettingsPatch = {
  theme?: string | null;
  language?: string | null;
  defaultMemoryMb?: number | null;
  selectedInstance?: string | null;
  updateChannel?: string | null;
  autoUpdate?: boolean | null;
  hideWhilePlaying?: boolean | null;
  crashReports?: string | null;
  telemetry?: boolean | null;
  bgMode?: string | null;
  bgId?: string | null;
};

export type ShareMode = "link" | "copy";

export type SharedChange = {
  mode: ShareMode | null;
  moved: number;
  same: number;
  renamed: ([string, string])[];
  copied: number;
  keys: number;
  note: string | null;
};

export type SharedFolder = "resourcepacks" | "shaderpacks" | "screenshots" | "options" | "servers";

export type SharedFolders = {
  resourcepacks: boolean;
  shaderpacks: boolean;
  screenshots: boolean;
  options: boolean;
  servers: boolean;
};

export type SharedStatusEntry = {
  kind: SharedFolder;
  on: boolean;
  mode: ShareMode | null;
  others: string[];
};

export type StageProgress = {
  id: number;
  stage: LaunchStage;
  done: number;
  total: number;
};

export type TaskInfo = {
  id: number;
  kind: TaskKind;
  instanceId: string | null;
  title: string;
  state: TaskState;
  error: ErrorInfo | null;
  notes: string[];
  pid: number | null;
  logFile: string | null;
};

export type TaskKind = "server" | "content" | "world" | "bisect" | "importdir" | "cfmanual" | "import" | "modpack" | "appupdate" | "fix" | "repair" | "perf" | "move" | "update" | "install" | "launch" | "share";

export type TaskState = "running" | "done" | "failed" | "playing" | "exited";

export type UnsupportedCause = "natives" | "java" | "both";

export type UpdateChannel = "stable" | "beta";

export interface Commands {
  account_add_guest: { args: { nick: string }; result: AccountsView };
  account_for_instance: { args: { instance: string; account?: string | null }; result: AccountsView };
  account_remove: { args: { id: string }; result: AccountRemoved };
  account_select: { args: { id: string }; result: AccountsView };
  accounts_list: { args: Record<string, never>; result: AccountsView };
  app_info: { args: Record<string, never>; result: AppInfo };
  create_instance: { args: { req: NewInstance }; result: InstanceView };
  delete_instance: { args: { id: string }; result: null };
  duplicate_instance: { args: { id: string }; result: InstanceView };
  get_instance: { args: { id: string }; result: InstanceView };
  get_settings: { args: Record<string, never>; result: Settings };
  gl_info: { args: Record<string, never>; result: GlInfo | null };
  list_instances: { args: Record<string, never>; result: InstanceView[] };
  list_tasks: { args: Record<string, never>; result: TaskInfo[] };
  loader_versions: { args: { loader: LoaderKind; mc: string }; result: LoaderVersion[] };
  mc_versions: { args: Record<string, never>; result: McVersions };
  open_external: { args: { url: string }; result: null };
  open_folder: { args: { what: string; instance?: string | null }; result: null };
  open_help: { args: { url: string }; result: null };
  open_kvn: { args: { url: string }; result: null };
  play_check: { args: { id: string }; result: PlayCheck };
  q7id_login: { args: Record<string, never>; result: AccountsView };
  q7id_login_cancel: { args: Record<string, never>; result: boolean };
  read_last_log: { args: { id: string }; result: LastLog };
  recommended_version: { args: Record<string, never>; result: RecommendedVersion };
  set_nick: { args: { nick: string }; result: Settings };
  set_settings: { args: { patch: SettingsPatch }; result: Settings };
  set_shared: { args: { id: string; kind: string; on: boolean }; result: SharedChange };
  shared_status: { args: { id: string }; result: SharedStatusEntry[] };
  take_links: { args: Record<string, never>; result: LinkResult[] };
  take_missed_tasks: { args: Record<string, never>; result: TaskInfo[] };
  ui_ready: { args: Record<string, never>; result: number };
  update_instance: { args: { id: string; patch: InstancePatch }; result: InstanceView };
  window_close: { args: Record<string, never>; result: null };
  window_is_maximized: { args: Record<string, never>; result: boolean };
  window_minimize: { args: Record<string, never>; result: null };
  window_start_drag: { args: Record<string, never>; result: null };
  window_toggle_maximize: { args: Record<string, never>; result: null };
}

export interface Events {
  "q7-accounts": null;
  "q7-deeplink": null;
  "q7-drop": FileDrop;
  "q7-log": LogBatch;
  "q7-login-url": string;
  "q7-note": string;
  "q7-progress": Progress;
  "q7-task": TaskInfo;
}
