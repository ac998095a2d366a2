// One molecule's build: the viewer page with its data-set listing, the coordinate file, the
// coordinate script and the thumbnail when asked for, the molecule's lines for standard error and
// its summary for the catalogue.
#include "site/molecule_build.hpp"

#include <optional>
#include <span>
#include <vector>

#include "common/memory_streams.hpp"
#include "common/text.hpp"
#include "dataset/reader.hpp"
#include "geometry/formula.hpp"
#include "geometry/workspace.hpp"
#include "site/catalogue_text.hpp"
#include "site/coordinate_script.hpp"
#include "site/dataset_listing.hpp"
#include "site/message_line.hpp"
#include "site/thumbnail.hpp"
#include "site/viewer_page.hpp"

namespace molsite {

namespace {

// The elements of the atoms read, dummy atoms included.
std::span<const int> elements_read(const Workspace& ws, const ListedGeometry& listed) {
  return {ws.geometry.atomic_numbers.begin(), static_cast<std::size_t>(listed.atoms_read)};
}

// The line that names a molecule's geometry faults, and the formula check of a geometry read
// without fault. Tells whether the formula was found not to match.
bool report_geometry(const BuildSettings& settings, int i, const Workspace& ws, const ListedGeometry& listed,
                     MoleculeBuild& built, std::ostream& messages) {
  const Molecule& molecule = settings.site.table.slot(i);
  std::span<const GeometryFault> faults = ws.faults.faults();
  if (faults.empty() && listed.outcome == ReadOutcome::geometry) {
    const std::optional<std::string> mismatch = formula_mismatch(molecule.formula, elements_read(ws, listed));
    if (mismatch)
      write_message_line(messages, "molecule ", i, " (", shown(trimmed(molecule.species)), "): ", *mismatch);
    return mismatch.has_value();
  }
  ++built.tally.with_faults;
  if (settings.quiet) return false;
  std::string described;
  std::string_view separator;
  if (listed.outcome != ReadOutcome::geometry) {
    described = describe(listed.outcome);
    separator = "; ";
  }
  for (GeometryFault fault : faults) {
    described.append(separator).append(describe(fault));
    separator = "; ";
  }
  write_message_line(messages, "molecule ", i, " (", shown(trimmed(molecule.species)), ", data set '",
                     shown(dataset_path(settings.site, molecule)), "'): ", described);
  return false;
}

// What the catalogue reads off a geometry without fault: its properties and its bonds, by the
// places of its atoms among those molecular_atoms gives.
struct PropertiesRead {
  std::optional<MolecularProperties> properties;
  std::vector<AtomPair> bonds;
  std::size_t atoms = 0;  // the atoms the bonds are among
};

// The properties and bonds of a geometry read without fault; none for a geometry with a fault
// or without atoms.
PropertiesRead read_geometry(const BuildSettings& settings, const Workspace& ws,
                             const ListedGeometry& listed) {
  PropertiesRead read;
  if (listed.outcome != ReadOutcome::geometry || !ws.faults.faults().empty()) return read;
  const std::vector<MolecularAtom> atoms = molecular_atoms(ws.geometry, listed.atoms_read);
  if (atoms.empty()) return read;
  read.properties = molecular_properties(atoms, element_table_bond_rule(), settings.properties, &read.bonds);
  if (settings.properties_computed != nullptr) ++*settings.properties_computed;
  read.atoms = atoms.size();
  return read;
}

// The text a thumbnail is given for its picture: the species as plain text (the data-set name
// where that leaves none) and the point group, when known.
std::string thumbnail_title(const Molecule& molecule, const std::optional<MolecularProperties>& properties) {
  std::string title = plain_text(molecule.species_line);
  if (title.empty()) title = molecule.dataset_name;
  if (properties)
    title.append(title.empty() ? "" : ", ").append("point group ").append(properties->point_group);
  return title;
}

// Draws the thumbnail of the geometry just listed, when it gives atoms to draw. The bonds are
// those the properties found, whose atoms are the picture's atoms of real elements in the same
// order; for a geometry without properties, those of the picture's atoms. Tells whether it was
// drawn.
bool draw_thumbnail(const Molecule& molecule, const Workspace& ws, const ListedGeometry& listed,
                    PropertiesRead& read, SiteFile& thumbnail) {
  if (listed.outcome != ReadOutcome::geometry) return false;
  const std::vector<DrawnAtom> atoms =
      atoms_to_draw(ws.geometry, listed.atoms_read, ws.faults.contains(GeometryFault::coincident_atoms));
  if (atoms.empty()) return false;
  std::vector<std::size_t> real;  // the places of the atoms of real elements
  real.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i)
    if (is_real_element(atoms[i].element)) real.push_back(i);
  std::vector<AtomPair>& bonds = read.bonds;
  if (read.properties && read.atoms == real.size()) {
    for (AtomPair& bond : bonds)
      bond = {real[bond.first], real[bond.second]};
  } else {
    bonds = find_bonds(atoms);
  }
  thumbnail.path = molecule_file_path(molecule, MoleculeFile::thumbnail);
  StringOutput picture(thumbnail.content);
  write_thumbnail(picture, atoms, bonds, thumbnail_title(molecule, read.properties));
  return true;
}

// Empties the build for molecule `molecule`'s files, keeping the room of its buffers.
void start_afresh(const BuildSettings& settings, const Molecule& molecule, MoleculeBuild& built) {
  MoleculeFiles& files = built.files;
  files.with_coordinate_script = settings.offline;
  files.with_thumbnail = false;
  for (MoleculeFile file : molecule_files_in_order())
    files[file].content.clear();
  files.coordinates.path = molecule_file_path(molecule, MoleculeFile::coordinates);
  files.page.path = molecule_file_path(molecule, MoleculeFile::page);
  if (settings.offline)
    files.coordinate_script.path = molecule_file_path(molecule, MoleculeFile::coordinate_script);
  built.messages.clear();
  built.summary = {};
  built.tally = {};
  built.ends_run = false;
}

}  // namespace

void build_molecule(const BuildSettings& settings, int i, const MoleculeTexts& texts, Geometry& geometry,
                    MoleculeBuild& built) {
  const SiteList& site = settings.site;
  const Molecule& molecule = site.table.slot(i);
  start_afresh(settings, molecule, built);
  MoleculeFiles& files = built.files;
  StringOutput messages(built.messages);
  StringOutput page(files.page.content);
  StringOutput coordinates(files.coordinates.content);

  // Notes and data set are read only when they are regular files; anything else is reported
  // and the page goes on as for a missing file.
  const Input& notes = texts.notes;
  if (notes.status != InputStatus::read && notes.status != InputStatus::missing)
    write_message_line(messages, "notes file '", shown(notes_path(molecule)),
                       "' left out: ", input_failure_reason(notes));
  std::optional<MemoryInput> notes_stream;
  if (notes.status == InputStatus::read) notes_stream.emplace(texts.notes_text);
  write_viewer_opening(page, site, i, notes_stream ? &*notes_stream : nullptr);

  const Input& dataset = texts.dataset;
  const bool dataset_read = dataset.status == InputStatus::read;
  if (!dataset_read) {
    ++built.tally.datasets_not_read;
    write_message_line(messages, "data set '", shown(dataset_path(site, molecule)), "' ",
                       dataset.status == InputStatus::missing
                           ? "not found"
                           : "cannot be read: " + input_failure_reason(dataset),
                       "; listed as empty");
  }
  MemoryInput dataset_stream(dataset_read ? texts.dataset_text : std::string_view());
  write_viewer_neighbours(page, site, i);

  // A fresh workspace for every molecule: its keywords, work text and fault record start empty,
  // so nothing of an earlier molecule's files or faults reaches this one.
  Workspace ws{.geometry = geometry,
               .dataset = dataset_stream,
               .listing = page,
               .errors = messages,
               .scratch_text = {},
               .manual_address = settings.manual_address};
  const ListedGeometry listed = write_dataset_listing(ws, coordinates);
  // The coordinate script hands the viewer the coordinate file as the page loads it.
  if (files.with_coordinate_script) {
    StringOutput script(files.coordinate_script.content);
    write_coordinate_script(script, molecule_file_name(molecule, MoleculeFile::coordinates),
                            files.coordinates.content);
  }
  if (listed.ends_run) {
    // The page ends with the fault's report, and no page of the run is finished after it.
    report_geometry(settings, i, ws, listed, built, messages);
    built.summary = summarize(dataset_read, listed.outcome, ws.faults.faults(), {}, false);
    built.ends_run = true;
    return;
  }
  write_viewer_closing(page);
  const bool mismatch = dataset_read && report_geometry(settings, i, ws, listed, built, messages);
  PropertiesRead read;
  if (settings.catalogue) {
    // The properties are read once, and their search of bonds gives the thumbnail its bonds.
    if (dataset_read) read = read_geometry(settings, ws, listed);
    files.with_thumbnail = draw_thumbnail(molecule, ws, listed, read, files.thumbnail);
  }
  built.summary = summarize(dataset_read, listed.outcome, ws.faults.faults(), elements_read(ws, listed),
                            files.with_thumbnail, std::move(read.properties));
  // The quality report's check of the formula, made here so that a rebuild has it from the record:
  // that of the message above, unless the formula's plain text is another text (markup), which is
  // then checked.
  if (settings.catalogue && dataset_read && built.summary.faults.empty())
    built.summary.formula_differs = plain_text(molecule.formula) == molecule.formula
                                        ? mismatch
                                        : formula_differs(molecule.formula, built.summary.elements);
  ++built.tally.molecules;
}

}  // namespace molsite
