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

export type AgentInfo = {
  name: string;
  version: string;
  license: string;
  source: string;
  sha256: string;
  download: string[];
};

export type AltIds = {
  cf: number | null;
  mr: string | null;
  hub: string | null;
};

export type AppInfo = {
  productName: string;
  version: string;
  dataDir: string;
  dataDirSource: DataDirSource;
  totalRamMb: number;
  portable: boolean;
  helpSite: string;
};

export type Arch = "x64" | "x86" | "arm64" | "arm32";

export type BgCurrent = {
  url: string;
  id: string;
  title: string;
  sourceUrl: string;
};

export type BgMode = "off" | "daily" | "pick";

export type BisectEstimate = {
  mods: number;
  candidates: number;
  rounds: number;
  startupSecs: number | null;
  secsPerRound: number;
  minutes: number;
};

export type BisectEvent = {
  instance: string;
  round: number;
  estimate: number;
  enabled: number;
  total: number;
  phase: string;
};

export type BisectOutcome = "found" | "notReproduced" | "notModRelated" | "noMods" | "cancelled";

export type BisectReport = {
  outcome: BisectOutcome;
  culprits: Culprit[];
  withDeps: string[];
  totalMods: number;
  rounds: number;
  secs: number;
  log: RoundLog[];
  restoredIdentical: boolean | null;
  at: string;
};

export type BisectStatus = {
  running: RoundInfo | null;
  report: BisectReport | null;
  mods: number;
};

export type BytesProgress = {
  id: number;
  done: number;
  total: number;
  bps: number;
};

export type CapeItem = {
  id: string;
  label: string;
  hash: string;
  added: string;
};

export type CatalogRef = {
  id: string;
  sourceUrl: string | null;
};

export type CfFileRow = {
  id: number;
  name: string;
  displayName: string;
  releaseType: Stability;
  mc: string[];
  loaders: LoaderKind[];
  size: number;
  date: string;
  blocked: boolean;
  fits: boolean;
};

export type CfManualEvent = {
  instance: string;
  remaining: CfManualFile[];
  adopted: string[];
};

export type CfManualFile = {
  modId: number;
  fileId: number;
  projectName: string;
  fileName: string;
  size: number;
  sha1: string;
  downloadPageUrl: string;
  contentType: ContentKind;
  dependency: boolean;
};

export type CfProjectFiles = SearchHit & {
  files: CfFileRow[];
  pick: number | null;
};

export type CfStatus = {
  off: boolean;
  why: string | null;
  calls: number;
};

export type CodeLink = {
  code: string;
};

export type ContentKind = "mod" | "modpack" | "resourcePack" | "shader" | "dataPack" | "world";

export type ContentRow = {
  file: string;
  fileName: string;
  sha1: string;
  enabled: boolean;
  locked: boolean;
  fromPack: boolean;
  contentType: ContentKind;
  source: ContentSource;
  projectId: string | null;
  versionId: string | null;
  slug: string | null;
  title: string | null;
  iconUrl: string | null;
  versionNumber: string | null;
  managed: boolean;
  isDir: boolean;
  perf: boolean;
};

export type ContentSource = "hubkvn" | "modrinth" | "curseForge" | "local" | "hangar" | "spiget" | "polymart" | "technic" | "github";

export type CrashReports = "ask" | "always" | "never";

export type CreateSpec = {
  name: string;
  software: string;
  mc: string;
  eula: boolean;
  memoryMb?: number | null;
  javaVendor?: string | null;
  offline?: boolean;
};

export type Culprit = {
  file: string;
  name: string | null;
  ids: string[];
};

export type DataDirSource = "env" | "pointer" | "default";

export type DeepLink = ({ kind: "action" } & ActionLink) | ({ kind: "code" } & CodeLink);

export type Diagnosis = {
  ruleId: string;
  explain: string;
  fix: Fix | null;
  evidence: string;
  source: string;
  vars: Record<string, string>;
};

export type DiskKind = "ssd" | "hdd" | "unknown";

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

export type Fix = {
  kind: string;
  args: Record<string, string>;
};

export type FolderScan = {
  path: string;
  kind: SourceKind;
  label: string;
  choices: ImportChoice[];
};

export type FoundSource = {
  path: string;
  kind: SourceKind;
  label: string;
  versions: number;
};

export type GameMode = "survival" | "creative" | "adventure" | "spectator";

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

export type GpuInfo = {
  name: string;
  vramMb: number;
};

export type HardwareInfo = {
  ramTotalMb: number;
  ramFreeMb: number;
  cores: number;
  gpus: GpuInfo[];
  disk: DiskKind;
  cpu: string;
  os: Os;
  arch: Arch;
};

export type HitSource = "curseforge" | "modrinth" | "hubkvn";

export type HubCard = {
  id: string;
  sub: string;
  kind: string;
  title: string;
  fullTitle: string;
  sourceUrl: string;
  thumb: string;
  summary: string;
  tags: string[];
  mc: string[];
  loaders: string[];
  updated: string;
  action: string;
  data: unknown;
  pop: number | null;
  installable: boolean;
  filesCount: number;
  edition: string | null;
  author: string | null;
  players: Players | null;
};

export type HubFileView = {
  md5: string;
  name: string;
  mc: string[];
  loaders: string[];
  install: boolean;
  verified: boolean;
  versionNotVerified: boolean;
  size: number | null;
  label: string | null;
  version: string | null;
  fits: boolean;
};

export type HubHomeView = {
  news: HubCard[];
  featured: HubCard[];
  newContent: HubCard[];
  servers: HubCard[];
  skins: HubCard[];
  seeds: HubCard[];
  generated: string | null;
  source: string;
};

export type HubPage = {
  total: number;
  page: number;
  more: boolean;
  hits: HubCard[];
};

export type HubPick = {
  md5: string;
  name: string;
  trust: PickTrust;
};

export type HubProjectView = {
  item: HubCard;
  files: HubFileView[];
  pick: HubPick | null;
};

export type HubSkinApplied = {
  id: string;
  wardrobe: Wardrobe;
};

export type ImportChoice = {
  key: string;
  label: string;
  mc: string;
  loader: LoaderSpec;
  sharedMods: boolean;
  mods: ModRow[];
  worlds: string[];
  resourcepacks: number;
  shaderpacks: number;
  screenshots: number;
  hasOptions: boolean;
  hasServers: boolean;
  hasConfig: boolean;
  notes: ImportNote[];
  memoryMb: number | null;
  jvmArgs: string[];
};

export type ImportNote = "neoforge1201AsForge" | "optifineSkipped" | "jvmArgsLeftOut";

export type ImportPick = ({ kind: "source" } & PickedSource) | ({ kind: "mrpack" } & PickedPack);

export type ImportReport = {
  code: string;
  items: ItemResult[];
  server: string | null;
  seed: string | null;
  world: string | null;
  notes: string[];
};

export type ImportScan = FolderScan & {
  token: string;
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

export type InstalledPlugin = {
  source: ContentSource;
  projectId: string;
  versionId: string | null;
  name: string;
  version: string | null;
  file: string;
  sha256: string | null;
  sha1: string | null;
  pageUrl: string | null;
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

export type InstanceServers = {
  id: string;
  name: string;
  mc: string;
  loader: LoaderKind;
  servers: ServerEntry[];
};

export type InstanceView = Instance & {
  running: boolean;
  busy: boolean;
};

export type ItemCount = {
  item: string;
  count: number;
};

export type ItemResult = {
  name: string;
  source: string;
  kind: string;
  status: string;
  reason: string | null;
  file: string | null;
  sha1: string | null;
  version: string | null;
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

export type KnownIssue = {
  title: string | null;
  status: string | null;
  fixedIn: string | null;
  url: string | null;
  workaround?: string | null;
};

export type LastCrash = {
  at: string;
  exitCode: number | null;
  diagnosis: Diagnosis | null;
  logFile: string | null;
  crashReport: string | null;
  hsErr: string | null;
  fixed: string | null;
  pendingReport?: string | null;
  queuedReport?: string | null;
  reportId?: string | null;
  knownIssue?: KnownIssue | null;
  similar?: Similar | null;
  similarChecked?: boolean;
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

export type ListReq = {
  kind: string;
  query?: string;
  page: number;
  limit: number;
  edition?: string | null;
  sort?: string | null;
  mc?: string | null;
};

export type LoaderKind = "vanilla" | "fabric" | "quilt" | "neoforge" | "forge" | "legacyfabric" | "babric";

export type LoaderRef = {
  id: string;
  version: string | null;
};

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

export type LookupEntry = {
  id: string;
  sub: string;
  kind: string;
  modid: string | null;
  mod_name: string | null;
  title: string;
  url: string;
  thumb: string;
  summary: string;
  text_only: boolean;
};

export type LookupField = {
  label: string;
  value: string;
};

export type LookupInstance = {
  mods: LookupInstanceMod[];
  vanilla: LookupMod | null;
  modsTotal: number;
  without: string[];
};

export type LookupInstanceMod = {
  modid: string;
  name: string;
  files: string[];
  data: LookupMod;
};

export type LookupItem = LookupEntry & {
  image: string;
  fields: LookupField[];
  stats: PokeStats | null;
  types: string[];
  abilities: PokeAbility[];
  evolutions: PokeEvo[];
  recipe: Recipe | null;
  links: LookupLink[];
  section_label: string;
  section_url: string;
};

export type LookupLink = {
  rel: string;
  title: string;
  url: string;
};

export type LookupMod = {
  mod_name: string;
  wiki: WikiRef | null;
  sections: LookupSection[];
};

export type LookupSearch = {
  query: string;
  modid: string | null;
  total: number;
  page: number;
  limit: number;
  hits: LookupEntry[];
};

export type LookupSection = {
  sub: string;
  kind: string;
  label: string;
  count: number;
  url: string;
  top: LookupEntry[];
};

export type LowRam = {
  totalMb: number;
};

export type ManualArgs = {
  description: string;
  steps: string;
  email: string;
  category: string;
  attachLog: boolean;
  attachShot: boolean;
  instance?: string | null;
};

export type ManualContext = {
  log: string;
  crashRef: string | null;
  instance: string | null;
  instanceName: string | null;
  appVersion: string;
  os: string;
  shot: string | null;
  shotBytes: number;
};

export type ManyMods = {
  mods: number;
  totalMb: number;
};

export type McMatchView = {
  mc: string | null;
  loader: string | null;
  installable: boolean;
  file: string | null;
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

export type MissingMod = {
  modid: string;
  hub: string | null;
  title: string | null;
  cf: number | null;
  mr: string | null;
};

export type ModReason = "dedicated" | "fits" | "loaderRange" | "fileName" | "vanilla" | "wrongLoader" | "wrongVersion" | "notAJar" | "noMetadata" | "noVersionInfo";

export type ModRow = {
  file: string;
  size: number;
  modId: string | null;
  name: string | null;
  version: string | null;
  loaders: string[];
  mc: string | null;
  verdict: ModVerdict;
  reason: ModReason;
  enabled: boolean;
};

export type ModVerdict = "fits" | "notFit" | "unknown";

export type ModelFile = {
  md5: string;
  name: string;
  size: number | null;
  primary: boolean;
};

export type ModelPlan = {
  files: ModelFile[];
  target: string;
  reloadHint: string;
  missing: MissingMod[];
};

export type NewInstance = {
  name: string;
  mc: string;
  loader: LoaderKind;
  loaderVersion?: string | null;
};

export type OnlyInCatalog = "checked" | "verified";

export type Os = "windows" | "linux" | "macos";

export type PackOrigin = {
  project: ProjectRef | null;
  versionId: string | null;
  name: string;
};

export type PendingReportView = {
  id: string;
  kind: string;
  instance: string | null;
  instanceName: string | null;
  created: number;
  rule: string | null;
};

export type PerfInfo = {
  tier: string;
  hardware: HardwareInfo;
  level: string | null;
  modsSupported: boolean;
  levels: Record<string, PerfLevelInfo>;
  presetVersion: number;
  presetSource: string;
};

export type PerfLevelInfo = {
  mods: string[];
  options: Record<string, string>;
};

export type PerfState = {
  level: string | null;
  savedOptions: Record<string, string | null>;
  suggested: boolean;
};

export type PerfSuggestion = {
  suggest: boolean;
  tier: string;
  hardware: HardwareInfo;
};

export type PickTrust = "jar" | "modrinthHash" | "notVerified";

export type PickedPack = {
  task: number;
};

export type PickedSource = {
  token: string;
};

export type PingStatus = {
  address: string;
  ok: boolean;
  resolved: string | null;
  latencyMs: number | null;
  version: string | null;
  protocol: number | null;
  online: number | null;
  max: number | null;
  motd: string | null;
  favicon: string | null;
  error: string | null;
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

export type Players = {
  online: number | null;
  max: number | null;
};

export type PluginHit = {
  source: ContentSource;
  id: string;
  name: string;
  summary: string;
  icon: string | null;
  downloads: number;
  pageUrl: string;
  installable: boolean;
  why: string | null;
};

export type PokeAbility = {
  name: string;
  hidden: boolean;
};

export type PokeEvo = {
  to: string;
  method: string;
};

export type PokeStats = {
  hp: number;
  atk: number;
  def: number;
  spa: number;
  spd: number;
  spe: number;
  total: number;
};

export type Profile = {
  uuid: string;
  name: string;
  model: string;
  skin: Texture | null;
  cape: Texture | null;
  nameChanged: number | null;
  canRenameAt: number;
};

export type Progress = ({ kind: "stage" } & StageProgress) | ({ kind: "bytes" } & BytesProgress) | ({ kind: "file" } & FileProgress) | ({ kind: "done" } & DoneProgress) | ({ kind: "failed" } & FailedProgress) | ({ kind: "log" } & LogProgress);

export type ProjectDetail = ProjectInfo & {
  body: string;
  loaders: string[];
  gameVersions: string[];
};

export type ProjectInfo = {
  id: string;
  slug: string;
  title: string;
  description: string;
  contentType: ContentKind;
  downloads: number;
  follows: number;
  iconUrl: string | null;
  author: string;
  categories: string[];
  versions: string[];
  dateModified: string;
};

export type ProjectRef = {
  source: ContentSource;
  id: string;
};

export type Recipe = {
  station: string;
  shaped: boolean;
  grid: ((string | null)[])[] | null;
  ingredients: ItemCount[];
  output: ItemCount | null;
};

export type RecommendedVersion = {
  version: string;
  latest: string;
  platformLabel: string;
};

export type RegisteredSource = FoundSource & {
  token: string;
};

export type ReportEvent = {
  kind: string;
  instance: string | null;
  pending: string | null;
  reportId: string | null;
  knownIssue: KnownIssue | null;
};

export type ReportPreview = {
  json: string;
  log: string;
  endpoint: string;
};

export type ReportStatus = {
  pending: number;
  queued: number;
  backoffUntil: number | null;
  lastReport: string | null;
};

export type RequestedTooHigh = {
  requestedMb: number;
  totalMb: number;
  safeMb: number;
};

export type RoundInfo = {
  round: number;
  estimate: number;
  enabled: number;
  total: number;
  phase: string;
};

export type RoundLog = {
  info: RoundInfo;
  crashed: boolean;
  secs: number;
  why: string | null;
  on: string[];
};

export type SaveProtocol = {
  name: string;
  version: number;
  kinds: Record<string, string[]> | null;
  max_bytes: Record<string, number> | null;
  trusted_origins: string[];
  embed_param: string;
};

export type SchematicPlan = {
  file: string;
  size: number | null;
  folder: string;
  needs: string[];
  missing: string[];
  canInstallNeeds: boolean;
};

export type SearchHit = ProjectInfo & {
  source: HitSource;
  sourceUrl: string | null;
  websiteUrl: string | null;
  action: string;
  installable: boolean;
  also: HitSource[];
  alsokvn: CatalogRef | null;
  onlykvn: OnlyInCatalog | null;
  alt: AltIds;
  keys: string[];
  mcMatch: McMatchView | null;
};

export type SearchReq = {
  query: string;
  contentType?: ContentKind | null;
  mc?: string | null;
  loader?: LoaderKind | null;
  sort?: string | null;
  page: number;
  limit: number;
  sources?: string[];
};

export type SearchResult = {
  total: number;
  page: number;
  more: boolean;
  hits: SearchHit[];
  hubError: ErrorInfo | null;
  mrError: ErrorInfo | null;
  cfError: ErrorInfo | null;
  cfOff: boolean;
  hubTotal: number | null;
  mrTotal: number | null;
  cfTotal: number | null;
};

export type SecretBackend = "credentialManager" | "keychain" | "secretService" | "encryptedFile";

export type ServerEdition = "java" | "bedrock";

export type ServerEntry = {
  name: string;
  ip: string;
  icon: string | null;
  hidden: boolean;
};

export type ServerInst = {
  id: string;
  name: string;
  software: string;
  mc: string;
  build: string;
  kind: string;
  launch: string[];
  javaMajor: number;
  javaVendor: string | null;
  memoryMb: number;
  port: number;
  eula: boolean;
  created: string;
  sourceUrl: string;
  plugins: InstalledPlugin[];
};

export type ServerRef = {
  host: string;
  port: number;
  name: string | null;
};

export type ServerSoftwareView = {
  id: string;
  name: string;
  proxy: boolean;
  plugins: boolean;
  source: string;
};

export type ServerStatus = {
  running: boolean;
  pid: number | null;
  lines: string[];
};

export type ServerView = ServerInst & {
  running: boolean;
  starting: boolean;
  dir: string;
  pluginsOk: boolean;
  offline: boolean;
};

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

export type ShareCreateResult = {
  code: string;
  link: string;
  expiresAfterIdleDays: number;
  bytes: number;
};

export type ShareFetched = {
  code: string;
  manifest: ShareManifest;
  suggestedName: string;
};

export type ShareItem = {
  source: string;
  id: string | null;
  version: string | null;
  name: string | null;
  kind: string | null;
  required: boolean | null;
  sha1: string | null;
  sha512: string | null;
  md5: string | null;
};

export type ShareManifest = {
  v: number;
  name: string | null;
  mc: string;
  loader: LoaderRef | null;
  content: ShareItem[];
  server: ServerRef | null;
  seed: string | null;
};

export type ShareMode = "link" | "copy";

export type SharePreview = {
  manifest: ShareManifest;
  bytes: number;
  unshareable: UnshareableFile[];
  servers: SharePreviewServer[];
  worlds: SharePreviewWorld[];
};

export type SharePreviewServer = {
  index: number;
  name: string;
  ip: string;
  ok: boolean;
};

export type SharePreviewWorld = {
  dir: string;
  name: string;
  seed: string | null;
};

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

export type Similar = {
  source: string;
  id: string;
  title: string;
  url: string;
  steps: string[];
  family: string | null;
  evidence: string;
  score: number | null;
};

export type SkinItem = {
  id: string;
  label: string;
  hash: string;
  model: SkinModel;
  legacy: boolean;
  added: string;
};

export type SkinModel = "classic" | "slim";

export type SkinsView = {
  wardrobe: Wardrobe;
  agentPresent: boolean;
  agent: AgentInfo;
};

export type SourceKind = "minecraft" | "prism";

export type Stability = "release" | "beta" | "alpha";

export type StageProgress = {
  id: number;
  stage: LaunchStage;
  done: number;
  total: number;
};

export type Submitted = {
  code: string;
  statusUrl: string;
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

export type Texture = {
  hash: string;
  url: string;
  model?: string | null;
};

export type Tool = {
  id: string;
  sub: string;
  title: string;
  summary: string;
  icon: string;
  url: string;
  embed_url: string;
  outputs: string[];
  save: string;
  frame: string;
  category: string;
};

export type ToolSaved = {
  path: string;
  extra: string[];
  bytes: number;
};

export type ToolSession = {
  tool: Tool;
  protocol: SaveProtocol;
  theme: string;
  language: string;
  domain: string;
  files_domain: string;
};

export type ToolView = Tool & {
  saveReady: boolean;
  embeddable: boolean;
};

export type UnshareableFile = {
  file: string;
  name: string;
  reason: string;
};

export type UnsupportedCause = "natives" | "java" | "both";

export type UpdateChannel = "stable" | "beta";

export type UpdateStatus = {
  state: string;
  current: string;
  latest: string | null;
  channel: string;
  rollout: number | null;
  bucket: number;
  notes: string | null;
  error: string | null;
  endpoint: string;
};

export type UpdateVersion = {
  versionId: string;
  versionNumber: string;
  versionType: Stability;
};

export type VendorItem = {
  vendor: string;
  name: string;
  license: string;
  major: number;
  image: string;
  available: boolean;
  why: string | null;
  version: string | null;
  url: string | null;
  sha256: string | null;
  sha1: string | null;
  size: number | null;
  filename: string | null;
};

export type VersionRow = {
  id: string;
  name: string;
  versionNumber: string;
  versionType: string;
  gameVersions: string[];
  loaders: string[];
  datePublished: string;
  downloads: number;
  fileName: string | null;
  fileSize: number | null;
};

export type Wardrobe = {
  skins: SkinItem[];
  capes: CapeItem[];
  wearing: Wearing;
};

export type WardrobeItem = {
  hash: string;
  kind: string;
  label: string;
  model: string | null;
  src: string;
  added: unknown;
  url: string;
  width: number;
  height: number;
};

export type WardrobeMoveResult = {
  moved: number;
  skipped: number;
  profile: Profile | null;
  retryAfter: number | null;
};

export type Wearing = {
  skin: string | null;
  cape: string | null;
};

export type WebTicket = {
  ok: boolean;
  reason?: string | null;
  ve?: unknown | null;
  ttl?: unknown | null;
  toi?: unknown | null;
};

export type WikiLink = {
  modid: string;
  url: string;
  title: string;
};

export type WikiRef = {
  id: string;
  title: string;
  url: string;
};

export type WorldBackup = {
  file: string;
  world: string;
  sizeBytes: number;
  created: number;
};

export type WorldInfo = {
  dir: string;
  name: string;
  seed: string | null;
  version: string | null;
  gameMode: GameMode;
  hardcore: boolean;
  cheats: boolean;
  lastPlayed: number | null;
  sizeBytes: number;
  icon: string | null;
};

export type WorldsView = {
  worlds: WorldInfo[];
  backups: WorldBackup[];
  broken: number;
  quickPlay: boolean;
  keep: number;
};

export interface Commands {
  account_add_guest: { args: { nick: string }; result: AccountsView };
  account_for_instance: { args: { instance: string; account?: string | null }; result: AccountsView };
  account_remove: { args: { id: string }; result: AccountRemoved };
  account_select: { args: { id: string }; result: AccountsView };
  accounts_list: { args: Record<string, never>; result: AccountsView };
  add_server: { args: { id: string; name: string; ip: string }; result: null };
  app_info: { args: Record<string, never>; result: AppInfo };
  backup_world: { args: { id: string; dir: string }; result: WorldBackup };
  bedrock_import: { args: { id: string; title: string }; result: number };
  bg_current: { args: Record<string, never>; result: BgCurrent | null };
  bg_list: { args: { page?: number | null }; result: HubCard[] };
  bisect_cancel: { args: { id: string }; result: null };
  bisect_disable: { args: { id: string }; result: string[] };
  bisect_dismiss: { args: { id: string }; result: null };
  bisect_estimate: { args: { id: string }; result: BisectEstimate };
  bisect_start: { args: { id: string }; result: number };
  bisect_status: { args: { id: string }; result: BisectStatus };
  cf_manual_choose: { args: { instance: string }; result: CfManualFile[] };
  cf_manual_dismiss: { args: { instance: string }; result: null };
  cf_manual_list: { args: { instance: string }; result: CfManualFile[] };
  cf_manual_scan: { args: { instance: string }; result: CfManualFile[] };
  cf_manual_watch: { args: { instance: string }; result: number };
  cf_open_page: { args: { url: string }; result: null };
  cf_project: { args: { id: number; instance?: string | null }; result: CfProjectFiles };
  cf_status: { args: Record<string, never>; result: CfStatus };
  check_app_update: { args: Record<string, never>; result: UpdateStatus };
  check_updates: { args: { id: string }; result: Record<string, UpdateVersion> };
  content_rows: { args: { id: string }; result: ContentRow[] };
  copy_world: { args: { id: string; dir: string; target: string }; result: string };
  crash_similar: { args: { id: string }; result: Similar | null };
  create_instance: { args: { req: NewInstance }; result: InstanceView };
  delete_instance: { args: { id: string }; result: null };
  delete_world: { args: { id: string; dir: string }; result: null };
  dismiss_crash: { args: { id: string }; result: null };
  duplicate_instance: { args: { id: string }; result: InstanceView };
  edit_server: { args: { id: string; index: number; name: string; ip: string }; result: null };
  fix_last_crash: { args: { id: string }; result: number };
  get_instance: { args: { id: string }; result: InstanceView };
  get_settings: { args: Record<string, never>; result: Settings };
  gl_info: { args: Record<string, never>; result: GlInfo | null };
  has_bedrock: { args: Record<string, never>; result: boolean };
  heads_give: { args: { id: string; mc?: string | null }; result: string };
  heads_search: { args: { q: string; page?: number | null }; result: HubCard[] };
  host_command: { args: { id: string; line: string }; result: null };
  host_create: { args: { spec: CreateSpec }; result: number };
  host_delete: { args: { id: string }; result: null };
  host_list: { args: Record<string, never>; result: ServerView[] };
  host_open_dir: { args: { id: string }; result: null };
  host_plugin_install: { args: { id: string; hit: PluginHit }; result: number };
  host_plugin_remove: { args: { id: string; file: string }; result: ServerInst };
  host_plugin_search: { args: { id: string; source: string; q: string }; result: PluginHit[] };
  host_plugins: { args: { id: string }; result: InstalledPlugin[] };
  host_set_eula: { args: { id: string; agree: boolean }; result: ServerInst };
  host_set_offline: { args: { id: string; offline: boolean }; result: null };
  host_set_runtime: { args: { id: string; javaMajor?: number | null; vendor?: string | null; memoryMb?: number | null }; result: ServerInst };
  host_software: { args: Record<string, never>; result: ServerSoftwareView[] };
  host_start: { args: { id: string }; result: number };
  host_status: { args: { id: string }; result: ServerStatus };
  host_stop: { args: { id: string }; result: null };
  host_versions: { args: { software: string }; result: string[] };
  hub_home: { args: Record<string, never>; result: HubHomeView };
  hub_item: { args: { id: string }; result: HubCard };
  hub_list: { args: { req: ListReq }; result: HubPage };
  hub_plan: { args: { id: string; instance: string }; result: HubPick | null };
  hub_project: { args: { id: string; instance?: string | null }; result: HubProjectView };
  hub_server_join: { args: { id: string; instance?: string | null; join: boolean }; result: number | null };
  hub_skin_apply: { args: { id: string; wear: boolean }; result: HubSkinApplied };
  hub_texture: { args: { url: string }; result: string };
  import_detect: { args: Record<string, never>; result: RegisteredSource[] };
  import_dropped: { args: { path: string }; result: number };
  import_forget: { args: { tokens: string[] }; result: null };
  import_pick_file: { args: Record<string, never>; result: ImportPick | null };
  import_pick_folder: { args: Record<string, never>; result: ImportPick | null };
  import_run: { args: { token: string; key: string; include: string[]; name?: string | null }; result: number };
  import_scan: { args: { token: string }; result: ImportScan };
  install_app_update: { args: Record<string, never>; result: number };
  install_cf_modpack: { args: { id: number; file?: number | null; title: string }; result: number };
  install_content: { args: { instance: string; project: string; version?: string | null; title: string }; result: number };
  install_hub: { args: { instance: string; id: string; md5?: string | null; title: string; withIris?: boolean | null }; result: number };
  install_instance: { args: { id: string }; result: number };
  install_merged: { args: { instance: string; title: string; cf?: number | null; mr?: string | null; hub?: string | null; file?: number | null; withIris?: boolean | null }; result: number };
  install_modpack: { args: { project: string; version?: string | null; title: string }; result: number };
  java_vendors: { args: { major: number }; result: VendorItem[] };
  join_server: { args: { id: string; ip: string }; result: number };
  last_app_update: { args: Record<string, never>; result: UpdateStatus | null };
  last_crash: { args: { id: string }; result: LastCrash | null };
  list_instances: { args: Record<string, never>; result: InstanceView[] };
  list_tasks: { args: Record<string, never>; result: TaskInfo[] };
  list_worlds: { args: { id: string }; result: WorldsView };
  loader_versions: { args: { loader: LoaderKind; mc: string }; result: LoaderVersion[] };
  lookup_instance: { args: { id: string }; result: LookupInstance };
  lookup_item: { args: { id: string }; result: LookupItem };
  lookup_search: { args: { modid?: string | null; q: string; kind?: string | null; page?: number | null }; result: LookupSearch };
  mc_versions: { args: Record<string, never>; result: McVersions };
  model_install: { args: { instance: string; id: string; md5: string; title: string }; result: number };
  model_plan: { args: { id: string; instance: string }; result: ModelPlan };
  move_data_dir: { args: { folder: string }; result: number };
  my_servers: { args: Record<string, never>; result: InstanceServers[] };
  open_external: { args: { url: string }; result: null };
  open_folder: { args: { what: string; instance?: string | null }; result: null };
  open_help: { args: { url: string }; result: null };
  open_kvn: { args: { url: string }; result: null };
  perf_dismiss: { args: { id: string }; result: null };
  perf_info: { args: { id: string }; result: PerfInfo };
  perf_suggest: { args: { id: string }; result: PerfSuggestion };
  pick_and_import: { args: Record<string, never>; result: number | null };
  pick_data_dir: { args: Record<string, never>; result: string | null };
  ping_servers: { args: { list: ([string, ServerEdition])[] }; result: PingStatus[] };
  play: { args: { id: string }; result: number };
  play_check: { args: { id: string }; result: PlayCheck };
  play_world: { args: { id: string; dir: string }; result: number };
  project: { args: { id: string }; result: ProjectDetail };
  project_versions: { args: { id: string; mc?: string | null; loader?: LoaderKind | null }; result: VersionRow[] };
  q7id_from_hub: { args: { id: string; hubId: string; wear: boolean }; result: Profile };
  q7id_login: { args: Record<string, never>; result: AccountsView };
  q7id_login_cancel: { args: Record<string, never>; result: boolean };
  q7id_move_dismiss: { args: { id: string }; result: null };
  q7id_move_wardrobe: { args: { id: string }; result: WardrobeMoveResult };
  q7id_profile: { args: { id: string }; result: Profile };
  q7id_set_model: { args: { id: string; model: string }; result: Profile };
  q7id_set_name: { args: { id: string; name: string }; result: Profile };
  q7id_take_off: { args: { id: string; kind: string }; result: Profile };
  q7id_texture: { args: { url: string }; result: string };
  q7id_upload: { args: { id: string; kind: string; model?: string | null }; result: Profile | null };
  q7id_wardrobe: { args: { id: string }; result: WardrobeItem[] };
  q7id_wardrobe_delete: { args: { id: string; hash: string }; result: WardrobeItem[] };
  q7id_wear: { args: { id: string; kind: string; hash: string; model?: string | null }; result: Profile };
  read_last_log: { args: { id: string }; result: LastLog };
  recommended_version: { args: Record<string, never>; result: RecommendedVersion };
  remove_content: { args: { id: string; file: string }; result: null };
  remove_server: { args: { id: string; index: number }; result: null };
  repair_instance: { args: { id: string }; result: number };
  report_decide: { args: { id: string; choice: string }; result: Settings };
  report_manual_context: { args: { instance?: string | null }; result: ManualContext };
  report_manual_submit: { args: { args: ManualArgs }; result: Submitted };
  report_pending: { args: Record<string, never>; result: PendingReportView[] };
  report_preview: { args: { id: string }; result: ReportPreview };
  report_send_now: { args: Record<string, never>; result: null };
  report_status: { args: Record<string, never>; result: ReportStatus };
  restore_world: { args: { id: string; file: string }; result: string };
  schematic_drop: { args: { id: string; instance: string; installNeeds: boolean; title: string }; result: number };
  schematic_plan: { args: { id: string; instance: string }; result: SchematicPlan };
  search: { args: { req: SearchReq }; result: SearchResult };
  seed_play: { args: { id: string; instance?: string | null }; result: number };
  set_content_enabled: { args: { id: string; file: string; enabled: boolean }; result: null };
  set_content_locked: { args: { id: string; file: string; locked: boolean }; result: null };
  set_nick: { args: { nick: string }; result: Settings };
  set_perf_level: { args: { id: string; level?: string | null }; result: number };
  set_settings: { args: { patch: SettingsPatch }; result: Settings };
  set_shared: { args: { id: string; kind: string; on: boolean }; result: SharedChange };
  share_create: { args: { id: string; server?: number | null; world?: string | null }; result: ShareCreateResult };
  share_delete: { args: { code: string }; result: boolean };
  share_fetch: { args: { code: string }; result: ShareFetched };
  share_import: { args: { code: string; name: string }; result: number };
  share_import_dismiss: { args: { id: string }; result: null };
  share_import_report: { args: { id: string }; result: ImportReport | null };
  share_preview: { args: { id: string; server?: number | null; world?: string | null }; result: SharePreview };
  shared_status: { args: { id: string }; result: SharedStatusEntry[] };
  skin_remove: { args: { id: string }; result: Wardrobe };
  skin_texture: { args: { hash: string }; result: string };
  skin_update: { args: { id: string; label?: string | null; model?: string | null }; result: Wardrobe };
  skin_upload: { args: { kind: string; model?: string | null }; result: string | null };
  skin_wear: { args: { skin?: string | null; cape?: string | null }; result: Wardrobe };
  skins_list: { args: Record<string, never>; result: SkinsView };
  stop_game: { args: { id: string }; result: null };
  support_text: { args: { id: string }; result: string };
  take_links: { args: Record<string, never>; result: LinkResult[] };
  take_missed_tasks: { args: Record<string, never>; result: TaskInfo[] };
  tool_open: { args: { id: string; url?: string | null }; result: string };
  tool_probe_size: { args: { url: string }; result: number | null };
  tool_save: { args: Record<string, never>; result: ToolSaved };
  tool_save_abort: { args: { token: string }; result: null };
  tool_save_begin: { args: { origin: string; id: string; kind: string; name: string; size: number }; result: string };
  tool_save_chunk: { args: Record<string, never>; result: number };
  tool_save_end: { args: { token: string; sha256: string }; result: number };
  tool_session: { args: Record<string, never>; result: ToolSession };
  tool_web_ticket: { args: { login: boolean }; result: WebTicket };
  tools_list: { args: Record<string, never>; result: ToolView[] };
  ui_ready: { args: Record<string, never>; result: number };
  unwatch_content: { args: { id: string }; result: null };
  update_content: { args: { id: string; sha1s?: string[] | null; title: string }; result: number };
  update_instance: { args: { id: string; patch: InstancePatch }; result: InstanceView };
  watch_content: { args: { id: string }; result: null };
  wiki_links: { args: { id: string }; result: Record<string, WikiLink> };
  window_close: { args: Record<string, never>; result: null };
  window_is_maximized: { args: Record<string, never>; result: boolean };
  window_minimize: { args: Record<string, never>; result: null };
  window_start_drag: { args: Record<string, never>; result: null };
  window_toggle_maximize: { args: Record<string, never>; result: null };
}

export interface Events {
  "q7-accounts": null;
  "q7-app-update": UpdateStatus;
  "q7-bisect": BisectEvent;
  "q7-cf-manual": CfManualEvent;
  "q7-content-changed": string;
  "q7-deeplink": null;
  "q7-drop": FileDrop;
  "q7-log": LogBatch;
  "q7-login-url": string;
  "q7-note": string;
  "q7-progress": Progress;
  "q7-report": ReportEvent;
  "q7-task": TaskInfo;
}
