import { Check, Ellipsis, type LucideIcon } from 'lucide-react';
import { createContext, type KeyboardEvent, type ReactNode, useContext } from 'react';
import { IconButton } from './Button';
import { classes } from './classes';
import { moveFocus } from './overlay';
import { Popover, type PopoverProps, usePopover } from './Popover';

const CloseMenu = createContext<(() => void) | undefined>(undefined);

function onArrowKey(event: KeyboardEvent) {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  event.preventDefault();
  moveFocus(event.currentTarget, '.menu-item:enabled', event.key === 'ArrowDown' ? 1 : -1);
}

/** A popover of `MenuItem`s that closes when one is chosen. */
export function Menu({ className, children, ...rest }: PopoverProps) {
  return (
    <Popover role="menu" className={classes('menu', className)} onKeyDown={onArrowKey} {...rest}>
      <CloseMenu value={rest.onClose}>{children}</CloseMenu>
    </Popover>
  );
}

interface MenuItemProps {
  icon?: LucideIcon;
  /** Makes the item one of several choices. */
  checked?: boolean;
  danger?: boolean;
  disabled?: boolean;
  onSelect: () => void;
  children: ReactNode;
}

export function MenuItem({ icon: Icon, checked, danger, disabled, onSelect, children }: MenuItemProps) {
  const close = useContext(CloseMenu);
  return (
    <button
      type="button"
      role={checked === undefined ? 'menuitem' : 'menuitemradio'}
      className="menu-item"
      aria-checked={checked}
      data-danger={danger}
      disabled={disabled}
      onClick={() => {
        close?.();
        onSelect();
      }}
    >
      {Icon && <Icon aria-hidden />}
      {children}
      {checked && <Check className="menu-check" aria-hidden />}
    </button>
  );
}

export function MenuSeparator() {
  return <hr className="menu-separator" />;
}

/** An icon button together with the menu that it opens. */
export function MenuButton({
  label,
  icon = Ellipsis,
  children,
}: {
  label: string;
  icon?: LucideIcon;
  children: ReactNode;
}) {
  const { trigger, opened } = usePopover();
  return (
    <>
      <IconButton icon={icon} label={label} size="small" {...trigger} />
      {opened && (
        <Menu label={label} align="end" {...opened}>
          {children}
        </Menu>
      )}
    </>
  );
}
