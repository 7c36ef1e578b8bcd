import { useEffect, useEffectEvent } from 'react';
import { flushSync } from 'react-dom';
import { go } from '../../stores/route';

const EVENT = 'q7-new-instance';

/** From any screen: goes to the library and has it open its new-instance dialog. */
export function openNewInstanceDialog(): void {
  // The library has to be listening before the event goes out.
  flushSync(() => go({ s: 'library' }));
  dispatchEvent(new Event(EVENT));
}

export function useNewInstanceRequest(handler: () => void): void {
  const onRequest = useEffectEvent(handler);
  useEffect(() => {
    const listener = () => onRequest();
    addEventListener(EVENT, listener);
    return () => removeEventListener(EVENT, listener);
  }, []);
}
