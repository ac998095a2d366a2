#include "run/rebuild.hpp"

#include <bit>

#include "common/fingerprint.hpp"
#include "site/viewer_page.hpp"

namespace molsite {

bool still_holds(OutputFile& file, const RecordedFile& recorded, const FileStamp& last_folder,
                 std::string& buffer) {
  if (recorded.stamp.settled_before(last_folder) && stamp_of(file.path) == recorded.stamp) {
    file.stamp = recorded.stamp;
    return true;
  }
  return read_file_of_size(file.path, recorded.print.size, buffer, file.stamp) &&
         FilePrint::of(buffer) == recorded.print;
}

// List "gas" gives ".gas.molsite-cache", relative to the working folder.
std::string build_record_path(const std::string& list_name) {
  return "." + list_name + ".molsite-cache";
}

BuildRecord load_build_record(const std::string& path, std::uint64_t program, int count, bool first_build) {
  if (program != 0 && !first_build) {
    std::string text;
    if (read_regular_file(path, text).status == InputStatus::read)
      return BuildRecord::from_text(text, program, count);
  }
  return BuildRecord(program, 0);  // finds no molecule, and takes no room for one
}

void save_build_record(const std::string& path, const BuildRecord& record,
                       std::span<const MoleculeSummary> summaries) {
  const auto summary_of = [summaries](int molecule) {
    const auto k = static_cast<std::size_t>(molecule - 1);
    return k < summaries.size() ? summaries[k].text() : std::string();
  };
  try {
    FileReplacer files;
    files.replace_streamed(path, [&](std::ostream& out) { record.write(out, summary_of); });
  } catch (const FileError&) {
  }
}

std::uint64_t site_inputs(const SiteList& site, const RunOptions& options, const std::string& manual,
                          std::uint64_t program) {
  if (program == 0) return 0;
  Fingerprint inputs;
  inputs.add(program)
      .add(options.quiet)
      .add(options.offline)
      .add(options.catalogue)
      .add(std::bit_cast<std::uint64_t>(options.symmetry_tolerance))
      .add(manual)
      .add(site.list_name)
      .add(site.dataset_folder)
      .add(site.interaction_list)
      .add(site.transition_list)
      .add(static_cast<std::uint64_t>(site.table.count()))
      .add(site.page_head_lines.size());
  for (const std::string& line : site.page_head_lines)
    inputs.add(line);
  return inputs.value() == 0 ? 1 : inputs.value();
}

std::uint64_t recorded_inputs(const SiteList& site, std::uint64_t site_inputs, bool shares_files, int i,
                              const MoleculeTexts& read) {
  auto read_or_missing = [](const Input& input) {
    return input.status == InputStatus::read || input.status == InputStatus::missing;
  };
  if (site_inputs == 0 || shares_files || !read_or_missing(read.notes) || !read_or_missing(read.dataset))
    return 0;

  const MoleculeTable& table = site.table;
  const Molecule& molecule = table.slot(i);
  Fingerprint inputs;
  inputs.add(site_inputs).add(static_cast<std::uint64_t>(i)).add(molecule.dataset_name);
  for (const std::string& reference : molecule.reference_lines)
    inputs.add(reference);
  for (int m = i - neighbour_reach; m <= i + neighbour_reach; ++m) {
    const Molecule& shown_molecule = table.slot(m);
    inputs.add(static_cast<std::uint64_t>(table.number(m)))
        .add(shown_molecule.species)
        .add(shown_molecule.formula)
        .add(shown_molecule.page_stem);
  }
  inputs.add(static_cast<std::uint64_t>(read.notes.status))
      .add(read.notes_text)
      .add(static_cast<std::uint64_t>(read.dataset.status))
      .add(read.dataset_text);
  return inputs.value() == 0 ? 1 : inputs.value();
}

const MoleculeRecord* take_from_record(const BuildRecord& last_build, BuildRecord& this_build, int i,
                                       const Molecule& molecule, std::uint64_t inputs, Step& step,
                                       std::string& buffer) {
  const MoleculeRecord* last = last_build.find(i, inputs);
  if (last == nullptr) return nullptr;
  step.files.resize(last->files.count());  // the step's files keep the room of their buffers
  auto file = step.files.begin();
  bool all_hold = true;
  last->files.for_each([&](MoleculeFile name, const RecordedFile& recorded) {
    if (!all_hold) return;
    file->name = name;
    file->path = molecule_file_path(molecule, name);
    file->in_place = true;
    file->print = recorded.print;
    all_hold = still_holds(*file++, recorded, last_build.folder(), buffer);
  });
  if (!all_hold) return nullptr;
  step.messages = last->messages;
  // The stamps as found are set once the step is done; the summary is the run's to hand over.
  this_build.keep(i, {.inputs = last->inputs,
                      .files = last->files,
                      .messages = last->messages,
                      .summary = {},
                      .with_faults = last->with_faults,
                      .dataset_missing = last->dataset_missing});
  return last;
}

MoleculeRecord record_of(std::uint64_t inputs, const MoleculeBuild& built) {
  MoleculeRecord record{.inputs = inputs,
                        .files = {},
                        .messages = built.messages,
                        .summary = {},  // the run holds the summary
                        .with_faults = built.tally.with_faults > 0,
                        .dataset_missing = built.tally.datasets_not_read > 0};
  record.files.with_coordinate_script = built.files.with_coordinate_script;
  record.files.with_thumbnail = built.files.with_thumbnail;
  built.files.for_each([&record](MoleculeFile name, const SiteFile& file) {
    record.files[name] = {FilePrint::of(file.content), {}};
  });
  return record;
}

}  // namespace molsite
