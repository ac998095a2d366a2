#include "run/site_archive.hpp"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "common/fingerprint.hpp"
#include "common/memory_streams.hpp"
#include "run/rebuild.hpp"
#include "site/citation.hpp"
#include "site/collection_archive.hpp"
#include "site/extended_xyz.hpp"

namespace molsite {

namespace {

// Files read between two calls of `between_files`.
constexpr int files_between_checks = 16;

// What an archive's fingerprint is taken of, and the order: a change here makes every archive
// of an earlier build be made again.
constexpr std::string_view archive_layout = "molsite archive 1";

void add_print(Fingerprint& inputs, const std::optional<FilePrint>& print) {
  inputs.add(print ? 1u : 0u);
  if (print) inputs.add(print->size).add(print->fingerprint);
}

// The fingerprint of everything the archive holds, taken from what the run knows without
// reading a file again: the program and the zip library, the texts that go in from memory, and
// the prints of each molecule's notes file, data set and coordinate file as its step found them.
// Which of them go in and under which names follows from these and the list. Every molecule's
// files count, those that share a name with another's too, so that equal fingerprints mean equal
// files whichever of them the archive takes.
std::uint64_t archive_inputs(const SiteArchive& archive, std::string_view readme, std::string_view citation) {
  const StartedSite& started = archive.started;
  Fingerprint inputs;
  inputs.add(archive_layout)
      .add(archive.program)
      .add(zip_library_version())
      .add(started.list.list_name)
      .add(readme)
      .add(citation)
      .add(started.control_text)
      .add(started.collection_text ? 1u : 0u)
      .add(started.collection_text.value_or(""))
      .add(archive.catalogue_data);
  for (const MoleculeForArchive& molecule : archive.molecules) {
    add_print(inputs, molecule.notes);
    add_print(inputs, molecule.dataset);
    add_print(inputs, molecule.coordinates);
  }
  return inputs.value() == 0 ? 1 : inputs.value();
}

// The molecules whose coordinate files the archive holds, in list order: those with atoms whose
// coordinate file no later molecule of the list writes again (the site has the later one's).
std::vector<int> molecules_with_coordinates(const SiteList& site,
                                            std::span<const MoleculeSummary> summaries) {
  std::map<std::string, int> last_writer;
  for (int i = 1; i <= site.table.count(); ++i)
    last_writer[coordinate_file_name(site.table.slot(i))] = i;
  std::vector<int> molecules;
  for (int i = 1; i <= site.table.count(); ++i)
    if (summaries[static_cast<std::size_t>(i - 1)].atom_count() > 0 &&
        last_writer[coordinate_file_name(site.table.slot(i))] == i)
      molecules.push_back(i);
  return molecules;
}

// Makes the zip: the coordinate files read back from the site and put together into LIST.xyz,
// then the archive, which reads the notes files and data sets one at a time as it comes to them.
std::string make_archive(const SiteArchive& archive, std::string_view readme, std::string_view citation,
                         const std::function<void()>& between_files) {
  const StartedSite& started = archive.started;
  const SiteList& site = started.list;
  int files_read = 0;
  const auto count_file = [&] {
    if (++files_read % files_between_checks == 0) between_files();
  };

  CollectionArchive parts{.list_name = site.list_name,
                          .control_file = started.control_text,
                          .collection_file = started.collection_text,
                          .extended_xyz = {},
                          .catalogue_data = archive.catalogue_data,
                          .citation_cff = citation,
                          .readme = readme};
  for (int i = 1; i <= site.table.count(); ++i) {
    const Molecule& molecule = site.table.slot(i);
    const MoleculeForArchive& files = archive.molecules[static_cast<std::size_t>(i - 1)];
    if (files.notes) parts.notes.push_back({notes_path(molecule), {}, notes_path(molecule)});
    if (files.dataset)
      parts.datasets.push_back({molecule.dataset_name + ".kvi", {}, dataset_path(site, molecule)});
  }

  const std::vector<int> with_coordinates = molecules_with_coordinates(site, archive.summaries);
  std::vector<std::string> coordinates(with_coordinates.size());
  std::vector<XyzMolecule> frames;
  for (std::size_t k = 0; k < with_coordinates.size(); ++k) {
    const int i = with_coordinates[k];
    const Molecule& molecule = site.table.slot(i);
    count_file();
    if (read_regular_file(molecule_file_path(molecule, MoleculeFile::coordinates), coordinates[k]).status !=
        InputStatus::read)
      continue;
    parts.coordinate_files.push_back({coordinate_file_name(molecule), coordinates[k], {}});
    // The point group in ASCII ("Dinfh"), which every reader of the format takes, and the masses,
    // rounded as LIST.json gives them, for a geometry read without fault.
    const MoleculeSummary& summary = archive.summaries[static_cast<std::size_t>(i - 1)];
    XyzMolecule& frame = frames.emplace_back(XyzMolecule{.number = i,
                                                         .name = molecule.species,
                                                         .formula = hill_formula(summary.elements),
                                                         .coordinates = coordinates[k]});
    if (summary.properties) {
      frame.point_group = ascii_point_group(summary.properties->point_group);
      frame.mass = std::round(summary.properties->molecular_mass * 1e3) / 1e3;
      frame.monoisotopic_mass = std::round(summary.properties->monoisotopic_mass * 1e6) / 1e6;
    }
  }
  std::string extended_xyz;
  {
    StringOutput out(extended_xyz);
    write_extended_xyz(out, frames);
  }
  parts.extended_xyz = extended_xyz;

  std::string buffer;
  return collection_archive(parts, [&](const std::string& source) -> std::optional<std::string_view> {
    count_file();
    if (read_regular_file(source, buffer).status != InputStatus::read) return std::nullopt;
    return std::string_view(buffer);
  });
}

}  // namespace

MoleculeForArchive molecule_for_archive(const MoleculeTexts& texts, const FilePrint& coordinates) {
  MoleculeForArchive files{.notes = {}, .dataset = {}, .coordinates = coordinates};
  if (texts.notes.status == InputStatus::read) files.notes = FilePrint::of(texts.notes_text);
  if (texts.dataset.status == InputStatus::read) files.dataset = FilePrint::of(texts.dataset_text);
  return files;
}

std::string archive_path(std::string_view list_name) {
  return std::string(site_folder) + archive_name(list_name);
}

Step archive_step(const SiteArchive& archive, const BuildRecord& last_build, BuildRecord& this_build,
                  const std::function<void()>& between_files) {
  const SiteList& site = archive.started.list;
  const Collection collection = site.collection.value_or(Collection{.title = site.list_name});
  std::string readme;
  std::string citation;
  {
    StringOutput readme_text(readme);
    write_archive_readme(readme_text, collection, site.list_name, archive.version);
    StringOutput citation_text(citation);
    write_citation_cff(citation_text, collection);
  }
  const std::uint64_t inputs = archive_inputs(archive, readme, citation);

  Step step;
  OutputFile& zip = step.files.emplace_back();
  zip.path = archive_path(site.list_name);
  const ArchiveRecord& last = last_build.archive();
  std::string buffer;
  if (last.inputs == inputs && still_holds(zip, last.file, last.folder, buffer)) {
    zip.in_place = true;
    this_build.set_archive({.inputs = inputs, .file = {last.file.print, zip.stamp}, .folder = {}});
    return step;
  }
  zip.content = make_archive(archive, readme, citation, between_files);
  this_build.set_archive({.inputs = inputs, .file = {FilePrint::of(zip.content), {}}, .folder = {}});
  return step;
}

}  // namespace molsite
