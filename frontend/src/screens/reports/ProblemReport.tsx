import { useEffect, useState } from 'react';
import { api } from '../../api/bridge';
import { toErrorInfo } from '../../api/errors';
import type { ManualContext, Submitted } from '../../api/generated';
import { textOf } from '../../i18n';
import { toastError, toastFailure } from '../../stores/toasts';
import { Button, Checkbox, Dialog, Field, Note, Select, TextArea, TextField, useFlash } from '../../ui';
import { failureText } from './reportTexts';
import './reports.css';

const CATEGORIES = ['crash', 'install', 'update', 'account', 'mods', 'performance', 'privacy', 'other'] as const;
const LONGEST_TEXT = 5000;
const LONGEST_EMAIL = 200;
const SHORTEST_DESCRIPTION = 10;
const SETTLE_MS = 120;

function Done({ receipt, onClose }: { receipt: Submitted; onClose: () => void }) {
  const [copied, flash] = useFlash();
  const copy = () => void navigator.clipboard.writeText(receipt.code).then(flash, () => undefined);
  return (
    <Dialog
      title={textOf('rp.doneTitle')}
      size="small"
      onClose={onClose}
      actions={
        <>
          <Button variant="ghost" onClick={() => toastFailure(api.openHelp({ url: receipt.statusUrl }))}>
            {textOf('rp.status')}
          </Button>
          <Button variant="primary" onClick={onClose}>
            {textOf('act.close')}
          </Button>
        </>
      }
    >
      <p>{textOf('rp.doneBody', { code: receipt.code })}</p>
      <div className="cluster">
        <code className="selectable">{receipt.code}</code>
        <Button size="small" onClick={copy}>
          {textOf(copied ? 'rp.copied' : 'rp.copy')}
        </Button>
      </div>
    </Dialog>
  );
}

function Form({ context, onClose }: { context: ManualContext; onClose: () => void }) {
  const [category, setCategory] = useState<string>(context.instance ? 'crash' : 'other');
  const [description, setDescription] = useState('');
  const [steps, setSteps] = useState('');
  const [email, setEmail] = useState('');
  const [attachLog, setAttachLog] = useState(true);
  const [attachShot, setAttachShot] = useState(true);
  const [showLog, setShowLog] = useState(false);
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [receipt, setReceipt] = useState<Submitted | null>(null);
  const ready =
    description.trim().length >= SHORTEST_DESCRIPTION &&
    description.length <= LONGEST_TEXT &&
    steps.length <= LONGEST_TEXT;

  const send = () => {
    if (!ready || sending) return;
    setSending(true);
    setFailure(null);
    const args = {
      description,
      steps,
      email,
      category,
      instance: context.instance,
      attachLog,
      attachShot: attachShot && context.shot !== null,
    };
    api
      .reportManualSubmit({ args })
      .then(setReceipt, (thrown: unknown) => setFailure(failureText(toErrorInfo(thrown))))
      .finally(() => setSending(false));
  };

  if (receipt) return <Done receipt={receipt} onClose={onClose} />;
  const subtitle = context.instanceName
    ? `${textOf('rp.sub')} ${textOf('rp.forInstance', { name: context.instanceName })}`
    : textOf('rp.sub');
  return (
    <Dialog
      title={textOf('rp.title')}
      subtitle={subtitle}
      size="large"
      onClose={onClose}
      onSubmit={send}
      actions={
        <>
          <Button variant="ghost" onClick={onClose}>
            {textOf('act.cancel')}
          </Button>
          <Button variant="primary" type="submit" busy={sending} disabled={!ready}>
            {textOf(sending ? 'rp.sending' : 'rp.send')}
          </Button>
        </>
      }
    >
      {failure && <Note tone="bad">{failure}</Note>}
      <div className="report-form">
        <Field label={textOf('rp.category')}>
          <Select value={category} onChange={setCategory}>
            {CATEGORIES.map((value) => (
              <option key={value} value={value}>
                {textOf(`rp.cat.${value}`)}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={textOf('rp.email')} hint={textOf('rp.emailHint')}>
          <TextField type="email" maxLength={LONGEST_EMAIL} value={email} onChange={setEmail} />
        </Field>
      </div>
      <Field label={textOf('rp.desc')} hint={textOf('rp.descHint')}>
        <TextArea rows={4} maxLength={LONGEST_TEXT} value={description} onChange={setDescription} autoFocus />
      </Field>
      <Field label={textOf('rp.steps')}>
        <TextArea rows={2} maxLength={LONGEST_TEXT} value={steps} onChange={setSteps} />
      </Field>
      <fieldset className="report-attach">
        <legend>{textOf('rp.attach')}</legend>
        <div className="cluster">
          <Checkbox checked={attachLog} onChange={setAttachLog}>
            {textOf('rp.attachLog')}
          </Checkbox>
          <Button size="small" variant="ghost" onClick={() => setShowLog(!showLog)}>
            {textOf(showLog ? 'rp.hideLog' : 'rp.showLog')}
          </Button>
        </div>
        {showLog && (
          <pre className="report-text selectable" lang="en" dir="ltr">
            {context.log}
          </pre>
        )}
        {context.shot && (
          <div className="report-shot">
            <Checkbox checked={attachShot} onChange={setAttachShot}>
              {textOf('rp.attachShot')}
            </Checkbox>
            <img src={context.shot} alt={textOf('rp.attachShot')} />
          </div>
        )}
      </fieldset>
    </Dialog>
  );
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

/** Opens the problem-report form whenever a "Report a problem" button asks, once the window shows no menu. */
export function ProblemReportHost() {
  const [context, setContext] = useState<ManualContext | null>(null);
  useEffect(() => {
    const open = (event: Event) => {
      const instance = (event as CustomEvent<string | null>).detail;
      void nextFrame()
        .then(nextFrame)
        .then(() => new Promise((resolve) => setTimeout(resolve, SETTLE_MS)))
        .then(() => api.reportManualContext({ instance }))
        .then(setContext, (thrown: unknown) => toastError(thrown));
    };
    window.addEventListener('q7-report-problem', open);
    return () => window.removeEventListener('q7-report-problem', open);
  }, []);
  return context ? <Form context={context} onClose={() => setContext(null)} /> : null;
}
