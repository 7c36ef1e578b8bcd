import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { ServerEdition } from '../../api/generated';
import { textOf } from '../../i18n';
import { Button, Chips, ErrorPanel, Form, Panel, Row, Thumb } from '../../ui';
import { AddressField } from './AddressField';
import { PingLine } from './PingLine';

const EDITIONS: ServerEdition[] = ['java', 'bedrock'];

/** Pings any address, saved or not. */
export function ServerCheck() {
  const [address, setAddress] = useState('');
  const [edition, setEdition] = useState<ServerEdition>('java');
  const check = useMutation({ mutationFn: () => api.pingServers({ list: [[address, edition]] }) });
  const ping = check.data?.[0];

  return (
    <Panel title={textOf('servers.check')}>
      <Form className="cluster" onSubmit={() => check.mutate()}>
        <AddressField className="grow" value={address} onChange={setAddress} />
        <Chips
          label={textOf('servers.edition')}
          options={EDITIONS.map((value) => ({ value, label: textOf(`servers.ed.${value}`) }))}
          value={edition}
          onChange={setEdition}
        />
        <Button type="submit" busy={check.isPending} disabled={!address}>
          {textOf('servers.ping')}
        </Button>
      </Form>
      {check.error && <ErrorPanel error={check.error} />}
      {ping && (
        <Row
          picture={<Thumb src={ping.favicon} name={ping.address} />}
          title={ping.address}
          tags={<bdi className="hint truncate">{ping.resolved}</bdi>}
          detail={<PingLine ping={ping} failure={ping.error} />}
        />
      )}
    </Panel>
  );
}
