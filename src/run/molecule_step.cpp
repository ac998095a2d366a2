#include "run/molecule_step.hpp"

#include <utility>

#include "common/files.hpp"
#include "run/rebuild.hpp"

namespace molsite {

namespace {

// Hands the files just built to the step, in the order they are put in place, with their prints
// as `recorded` holds them. The contents are copied into strings of their own size: the build
// keeps its buffers, with their room, for its next molecule, and a step's text is let go once the
// writer has written it, so no room lies idle however many steps wait.
void hand_over(MoleculeFiles& files, const RecordedFiles& recorded, Step& step) {
  step.files.resize(files.count());
  auto out = step.files.begin();
  files.for_each([&out, &recorded](MoleculeFile name, SiteFile& file) {
    out->name = name;
    out->path = file.path;
    out->content = file.content;
    out->print = recorded[name].print;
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
  // else. A read that the system failed (too many files open, an input/output error) says
  // nothing of the file: the run ends there rather than list a good molecule as empty.
  const Input notes = read_regular_file(notes_path(molecule), work.notes_text);
  if (notes.status == InputStatus::failed) throw FileError("read", notes_path(molecule), notes.error);
  const Input dataset =
      read_regular_file(dataset_path(site, molecule), work.dataset_text, steps.datasets_ahead.take(i));
  if (dataset.status == InputStatus::failed)
    throw FileError("read", dataset_path(site, molecule), dataset.error);
  const MoleculeTexts texts{notes, work.notes_text, dataset, work.dataset_text};
  const bool shares_files = steps.shares_files[static_cast<std::size_t>(i - 1)];
  // Files of the same names are put in place in list order, the later molecule's last.
  step.after_earlier = shares_files;

  // Unchanged since the last build: nothing to convert or write.
  const std::uint64_t inputs = recorded_inputs(site, steps.site_inputs, shares_files, i, texts);
  FilePrint coordinates;  // what the coordinate file holds, for the archive
  if (const MoleculeRecord* last =
          take_from_record(steps.last_build, steps.this_build, i, molecule, inputs, step, work.file_text)) {
    built.tally = {.molecules = 1,
                   .with_faults = last->with_faults ? 1 : 0,
                   .datasets_not_read = last->dataset_missing ? 1 : 0};
    // A summary that cannot be read shows the molecule without what it would say.
    built.summary = MoleculeSummary::from_text(last->summary).value_or(MoleculeSummary{});
    coordinates = last->files.coordinates.print;
  } else {
    MoleculeBuild& build = work.build;
    build_molecule(steps.build, i, texts, work.geometry, build);
    // Each file is printed once, for this build's record and the record of the list's files.
    MoleculeRecord record = record_of(inputs, build);
    hand_over(build.files, record.files, step);
    coordinates = record.files.coordinates.print;
    if (inputs != 0 && !build.ends_run) steps.this_build.keep(i, std::move(record));
    step.messages.swap(build.messages);
    built.tally = build.tally;
    built.summary = std::move(build.summary);
    built.ends_run = build.ends_run;
  }
  if (!steps.archive.empty())
    steps.archive[static_cast<std::size_t>(i - 1)] = molecule_for_archive(texts, coordinates);
}

}  // namespace molsite
