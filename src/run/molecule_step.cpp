#include "run/molecule_step.hpp"

#include <utility>

#include "common/files.hpp"
#include "run/rebuild.hpp"

namespace molsite {

namespace {

// Hands the files just built to the step, in the order they are put in place. The contents are
// copied into strings of their own size: the build keeps its buffers, with their room, for its
// next molecule, and a step's text is let go once the writer has written it, so no room lies idle
// however many steps wait.
void hand_over(MoleculeFiles& files, Step& step) {
  step.files.resize(files.count());
  auto out = step.files.begin();
  files.for_each([&out](MoleculeFile name, SiteFile& file) {
    out->name = name;
    out->path = file.path;
    out->content = file.content;
    out->in_place = false;
    ++out;
  });
}

}  // namespace

void make_molecule_step(const MoleculeSteps& steps, MoleculeWork& work, int i, BuiltMolecule& built) {
  const SiteList& site = steps.build.site;
  const Molecule& molecule = site.table.slot(i);
  Step& step = built.step;
  step.molecule = i;

  // Notes and data set are read only when they are regular files; the build reports anything
  // else.
  const Input notes = read_regular_file(notes_path(molecule), work.notes_text);
  const Input dataset =
      read_regular_file(dataset_path(site, molecule), work.dataset_text, steps.datasets_ahead.take(i));
  const MoleculeTexts texts{notes, work.notes_text, dataset, work.dataset_text};
  const bool shares_files = steps.shares_files[static_cast<std::size_t>(i - 1)];
  // Files of the same names are put in place in list order, the later molecule's last.
  step.after_earlier = shares_files;

  // Unchanged since the last build: nothing to convert or write.
  const std::uint64_t inputs = recorded_inputs(site, steps.site_inputs, shares_files, i, texts);
  bool thumbnail = false;
  if (const MoleculeRecord* last =
          take_from_record(steps.last_build, steps.this_build, i, molecule, inputs, step, work.file_text)) {
    built.tally = {.molecules = 1,
                   .with_faults = last->with_faults ? 1 : 0,
                   .datasets_not_read = last->dataset_missing ? 1 : 0};
    // A summary that cannot be read shows the molecule without what it would say.
    built.summary = MoleculeSummary::from_text(last->summary).value_or(MoleculeSummary{});
    thumbnail = last->files.with_thumbnail;
  } else {
    MoleculeBuild& build = work.build;
    build_molecule(steps.build, i, texts, work.geometry, build);
    if (inputs != 0 && !build.ends_run) steps.this_build.keep(i, record_of(inputs, build));
    step.messages.swap(build.messages);
    built.tally = build.tally;
    built.summary = std::move(build.summary);
    built.ends_run = build.ends_run;
    thumbnail = build.files.with_thumbnail;
    hand_over(build.files, step);
  }

  // A molecule that lost its geometry since an earlier build loses that build's thumbnail too,
  // which would otherwise show a molecule the site no longer has. Not where another molecule's
  // files have the same names: the writer may be putting that one's in place.
  if (steps.build.catalogue && !thumbnail && !built.ends_run && !shares_files)
    step.removed.push_back(molecule_file_path(molecule, MoleculeFile::thumbnail));
}

}  // namespace molsite
