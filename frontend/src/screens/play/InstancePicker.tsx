import { useQuery } from '@tanstack/react-query';
import { ChevronsUpDown, Plus } from 'lucide-react';
import type { InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { instancesQuery, instanceTag, selectInstance } from '../../stores/instances';
import { Button, Caption, Landscape, Menu, MenuItem, MenuSeparator, usePopover } from '../../ui';
import { openNewInstanceDialog } from '../library/newInstanceRequest';

export function InstancePicker({ selected }: { selected?: InstanceView }) {
  const instances = useQuery(instancesQuery).data;
  const { trigger, opened } = usePopover();

  if (!instances) return null;
  if (!selected) {
    return (
      <Button icon={Plus} onClick={openNewInstanceDialog}>
        {textOf('bar.create')}
      </Button>
    );
  }
  return (
    <>
      <button type="button" className="bar-item bar-instance" title={textOf('bar.instances')} {...trigger}>
        <Landscape className="tile" seed={selected.id} />
        <Caption title={selected.name} detail={joinFacts(instanceTag(selected), textOf('bar.pick'))} />
        <ChevronsUpDown aria-hidden />
      </button>
      {opened && (
        <Menu className="bar-popover" label={textOf('bar.instances')} {...opened}>
          {instances.map((instance) => (
            <MenuItem
              key={instance.id}
              checked={instance.id === selected.id}
              onSelect={() => selectInstance(instance.id)}
            >
              <Landscape className="tile" seed={instance.id} />
              <Caption title={instance.name} detail={instanceTag(instance)} />
            </MenuItem>
          ))}
          <MenuSeparator />
          <MenuItem icon={Plus} onSelect={openNewInstanceDialog}>
            {textOf('lib.new')}
          </MenuItem>
        </Menu>
      )}
    </>
  );
}
