// Written by scripts/generate-api from the back end's table of commands. Do not edit.

export type BgMode = "off" | "daily" | "pick";

export type BytesProgress = {
  id: number;
  done: number;
  total: number;
  bps: number;
};

export type CrashReports = "ask" | "always" | "never";

export type DoneProgress = {
  id: number;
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

export type FileProgress = {
  id: number;
  path: string;
};

export type LaunchStage = "meta" | "java" | "libraries" | "assets" | "loader" | "content" | "launch";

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

export type Progress = ({ kind: "stage" } & StageProgress) | ({ kind: "bytes" } & BytesProgress) | ({ kind: "file" } & FileProgress) | ({ kind: "done" } & DoneProgress) | ({ kind: "failed" } & FailedProgress) | ({ kind: "log" } & LogProgress);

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

export type UpdateChannel = "stable" | "beta";

export interface Commands {
  get_settings: { args: Record<string, never>; result: Settings };
  list_tasks: { args: Record<string, never>; result: TaskInfo[] };
  set_settings: { args: { patch: SettingsPatch }; result: Settings };
  take_missed_tasks: { args: Record<string, never>; result: TaskInfo[] };
}

export interface Events {
  "q7-log": LogBatch;
  "q7-progress": Progress;
  "q7-task": TaskInfo;
}
