import { useQuery } from '@tanstack/react-query';
import { instancesQuery } from '../../stores/instances';
import { Loaded, Page } from '../../ui';
import { HomeCatalog } from '../catalog/HomeCatalog';
import { Hero } from './Hero';

export function HomeScreen() {
  return (
    <Page>
      <Loaded query={useQuery(instancesQuery)}>{(instances) => <Hero instances={instances} />}</Loaded>
      <HomeCatalog />
    </Page>
  );
}
