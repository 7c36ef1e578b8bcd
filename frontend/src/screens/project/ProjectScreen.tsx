import { go, type Route } from '../../stores/route';
import { Page } from '../../ui';
import { CurseForgeProject } from './CurseForgeProject';
import { ModrinthProject } from './ModrinthProject';
import './project.css';

const CURSEFORGE = /^cf:(\d+)$/;

/** A project of Modrinth, or of CurseForge when the id is "cf:" and its number. */
export function ProjectScreen({ id, back = { s: 'discover' } }: { id: string; back?: Route }) {
  const onBack = () => go(back);
  const curseForge = CURSEFORGE.exec(id);
  return (
    <Page>
      {curseForge ? (
        <CurseForgeProject number={Number(curseForge[1])} onBack={onBack} />
      ) : (
        <ModrinthProject id={id} onBack={onBack} />
      )}
    </Page>
  );
}
