// These functions run in the page, so each may use nothing outside itself.

export interface Answer {
  status: number;
  text: string;
}

interface Recorder {
  events: { name: string; detail: string }[];
  calls: Promise<Answer>[];
}

declare global {
  interface Window {
    testRecorder?: Recorder;
  }
}

/** Starts keeping the events that the back end dispatches on the window. */
export function startRecording(): void {
  if (window.testRecorder) return;
  const recorder: Recorder = (window.testRecorder = { events: [], calls: [] });
  const dispatch = window.dispatchEvent.bind(window);
  window.dispatchEvent = (event) => {
    if (event instanceof CustomEvent) recorder.events.push({ name: event.type, detail: JSON.stringify(event.detail) });
    return dispatch(event);
  };
}

/** The payloads as JSON text, which WebDriver passes on exactly. */
export function recordedEvents(name: string): string[] {
  return window.testRecorder!.events.filter((event) => event.name === name).map((event) => event.detail);
}

/** Sends a command without waiting, since WebDriver does one thing at a time. Gives the number for `answerOf`. */
export function startCall(command: string, body: string, raw: boolean, headers: Record<string, string>): number {
  const call = fetch(`ipc://localhost/${command}`, {
    method: 'POST',
    headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json', ...headers },
    body: raw ? Uint8Array.from(atob(body), (character) => character.charCodeAt(0)) : body,
  }).then(
    async (response) => ({ status: response.status, text: await response.text() }),
    (error) => ({ status: 0, text: JSON.stringify(String(error)) }),
  );
  return window.testRecorder!.calls.push(call) - 1;
}

/** Null when it has not come within a moment. */
export function answerOf(call: number): Promise<Answer | null> {
  return Promise.race([window.testRecorder!.calls[call]!, new Promise<null>((done) => setTimeout(done, 100, null))]);
}
