export type ErrorCode = 'network' | 'http' | 'hashMismatch' | 'sizeMismatch' | 'io' | 'parse' | 'unsafePath' | 'notFound' | 'unsupported' | 'offline' | 'process' | 'database' | 'other';
export interface ErrorInfo { code: ErrorCode; message: string; context: Record<string, string> }
export interface AppInfo { productName: string; version: string; dataDir: string; dataDirSource: 'env' | 'pointer' | 'default'; totalRamMb: number; portable: boolean }
export interface Settings { nick: string | null; theme: string; language: string; defaultMemoryMb: number | null; selectedInstance: string | null; hideWhilePlaying: boolean }
export type SettingsPatch = Partial<Omit<Settings, 'nick'>>;
export type TaskKind = 'server' | 'content' | 'world' | 'bisect' | 'importdir' | 'cfmanual' | 'import' | 'modpack' | 'appupdate' | 'fix' | 'repair' | 'perf' | 'move' | 'update' | 'install' | 'launch' | 'share';
export type TaskState = 'running' | 'done' | 'failed' | 'playing' | 'exited';
export interface TaskInfo { id: number; kind: TaskKind; instanceId: string | null; title: string; state: TaskState; error: ErrorInfo | null; notes: string[]; pid: number | null; logFile: string | null }
export type LaunchStage = 'meta' | 'java' | 'libraries' | 'assets' | 'loader' | 'content' | 'launch';
export type Progress =
  | { kind: 'stage'; id: number; stage: LaunchStage; done: number; total: number }
  | { kind: 'bytes'; id: number; done: number; total: number; bps: number }
  | { kind: 'file'; id: number; path: string };
export type LogLevel = 'info' | 'warn' | 'error' | 'debug';
export interface LogLine { level: LogLevel; text: string }
export interface LogBatch { id: number; lines: LogLine[] }

export interface Commands {
  app_info: { args: Record<string, never>; result: AppInfo };
  get_settings: { args: Record<string, never>; result: Settings };
  list_tasks: { args: Record<string, never>; result: TaskInfo[] };
  set_settings: { args: { patch: SettingsPatch }; result: Settings };
  take_missed_tasks: { args: Record<string, never>; result: TaskInfo[] };
  ui_ready: { args: Record<string, never>; result: number };
}

export interface Events {
  'q7-log': LogBatch;
  'q7-progress': Progress;
  'q7-task': TaskInfo;
}
