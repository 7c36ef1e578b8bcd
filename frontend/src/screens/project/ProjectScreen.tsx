import { go, type Route } from '../../stores/route';
import { Page } from '../../ui';
import { CatalogProject } from '../catalog/CatalogProject';
import { CurseForgeProject } from './CurseForgeProject';
import { ModrinthProject } from './ModrinthProject';
import './project.css';

const CURSEFORGE = /^cf:(\d+)$/;

/** A project of CurseForge when the id is "cf:" and its number, an entry of the maker's catalog when it holds another
 * colon, and else of Modrinth. */
export function ProjectScreen({ id, back = { s: 'discover' } }: { id: string; back?: Route }) {
  const onBack = () => go(back);
  const curseForge = CURSEFORGE.exec(id);
  return (
    <Page>
      {curseForge ? (
        <CurseForgeProject number={Number(curseForge[1])} onBack={onBack} />
      ) : id.includes(':') ? (
        <CatalogProject id={id} onBack={onBack} />
      ) : (
        <ModrinthProject id={id} onBack={onBack} />
      )}
    </Page>
  );
}
