// Structure files through Open Babel: the format from the extension, a read loop over the
// structures, and Open Babel's own messages kept off the console and turned into one reason.
#include "import/structure_reader.hpp"

#include <openbabel/atom.h>
#include <openbabel/elements.h>
#include <openbabel/mol.h>
#include <openbabel/obconversion.h>
#include <openbabel/oberror.h>
#include <openbabel/obiter.h>

#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <istream>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "geometry/elements.hpp"
#include "import/input_file.hpp"

namespace molsite {

namespace {

namespace fs = std::filesystem;
namespace ob = OpenBabel;

constexpr int max_empty_in_a_row = 1000;  // a format that gives only these is not read

// Sends Open Babel's messages into a text of its own while a file is read, and restores the
// earlier destination afterwards.
class QuietOpenBabel {
 public:
  QuietOpenBabel() : earlier_(ob::obErrorLog.GetOutputStream()) { ob::obErrorLog.SetOutputStream(&sink_); }
  ~QuietOpenBabel() { ob::obErrorLog.SetOutputStream(earlier_); }
  QuietOpenBabel(const QuietOpenBabel&) = delete;
  QuietOpenBabel& operator=(const QuietOpenBabel&) = delete;

 private:
  std::ostream* earlier_;
  std::ostringstream sink_;
};

// The first line of Open Babel's logged errors and warnings that says what went wrong, without
// the banner lines around it; empty when nothing was logged.
std::string logged_reason() {
  for (ob::obMessageLevel level : {ob::obError, ob::obWarning}) {
    for (const std::string& message : ob::obErrorLog.GetMessagesOfLevel(level)) {
      std::istringstream lines(message);
      std::string line;
      while (std::getline(lines, line)) {
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '=' || line.compare(first, 3, "***") == 0) continue;
        line.erase(0, first);
        line.erase(line.find_last_not_of(" \t\r") + 1);
        return line;
      }
    }
  }
  return {};
}

// The first line of a format's description.
std::string first_line(const char* text) {
  std::string line = text == nullptr ? "" : text;
  line.erase(std::min(line.find('\n'), line.size()));
  line.erase(line.find_last_not_of(" \t\r") + 1);
  return line;
}

std::string lower_case(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The extension that chooses the format, in lower case: the last one, or the one before ".gz".
std::string format_extension(const fs::path& file) {
  fs::path name = lower_case(file.filename().string());
  if (name.extension() == ".gz") name = name.stem();
  std::string extension = name.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return extension;
}

// Whether the text an atom without element was written with names a dummy atom: molsite's own
// "X" and "XX", or "Du". Formats that keep no such text give "Du" for every atom without element.
bool names_dummy_atom(std::string_view symbol) {
  std::string lower = lower_case(std::string(symbol));
  return lower == "x" || lower == "xx" || lower == "du";
}

// Formats whose definition implies hydrogens by valence rules on every atom that lists none
// (a molfile without hydrogen atoms means the molecule with its hydrogens).
bool implies_hydrogens_by_valence(const std::string& format) {
  return format == "mol" || format == "sdf" || format == "sd" || format == "mdl";
}

ImportedStructure imported(ob::OBMol& mol, const fs::path& file, const std::string& format) {
  ImportedStructure structure;
  structure.title = mol.GetTitle();
  // Open Babel titles a structure that has no title of its own with the file's name.
  if (structure.title == file.string() || structure.title == file.filename().string())
    structure.title.clear();
  structure.dimension = static_cast<int>(mol.GetDimension());
  bool any_hydrogen = false;
  FOR_ATOMS_OF_MOL(atom, mol) {
    ImportedAtom a;
    a.atomic_number = static_cast<int>(atom->GetAtomicNum());
    a.mass_number = static_cast<int>(atom->GetIsotope());
    a.x = atom->GetX();
    a.y = atom->GetY();
    a.z = atom->GetZ();
    structure.atoms.push_back(a);
    any_hydrogen = any_hydrogen || a.atomic_number == 1;
    structure.implicit_hydrogens += static_cast<int>(atom->GetImplicitHCount());
    if (structure.unknown_element) continue;
    // An unknown symbol comes as an atom without element that keeps the symbol as its type.
    if (a.atomic_number == 0 && !names_dummy_atom(atom->GetType()))
      structure.unknown_element = UnknownElement{structure.atoms.size(), atom->GetType()};
    else if (a.atomic_number > last_real_element)
      structure.unknown_element =
          UnknownElement{structure.atoms.size(), ob::OBElements::GetSymbol(atom->GetAtomicNum())};
  }
  // Where the file gives hydrogen atoms with positions, it gives them all: the hydrogens that
  // Open Babel adds by its valence rules then come from a group written without charges (a
  // nitro group read as N(=O)OH), not from the file. Only formats that imply hydrogens by
  // definition, and files without any hydrogen atom, leave hydrogens without positions.
  if (any_hydrogen && !implies_hydrogens_by_valence(format)) structure.implicit_hydrogens = 0;
  return structure;
}

bool at_end(std::istream* in) {
  return in == nullptr || in->peek() == std::char_traits<char>::eof();
}

}  // namespace

FileReading read_structure_file(const fs::path& file, const std::function<bool()>& keep_going) {
  FileReading reading;
  reading.format = format_extension(file);
  InputFile input(file.string(), max_structure_file_size, max_structure_file_size_text);
  if (!input.readable()) {
    reading.failure = input.failure();
    return reading;
  }
  ob::OBConversion conversion;
  bool gzipped = false;
  // The file's name in lower case, so that WATER.XYZ and SET.SDF.GZ are read as well.
  ob::OBFormat* format = ob::OBConversion::FormatFromExt(lower_case(file.filename().string()), gzipped);
  if (format == nullptr) {
    reading.failure = reading.format.empty()
                          ? "no extension to tell its format"
                          : "no format that Open Babel reads has the extension ." + reading.format;
    return reading;
  }
  reading.description = first_line(format->Description());
  if ((format->Flags() & NOTREADABLE) != 0 || format->GetType() != typeid(ob::OBMol*)) {
    reading.failure = "Open Babel reads no molecules from files of the format ." + reading.format;
    return reading;
  }
  conversion.SetInFormat(format, gzipped);
  // Read through the descriptor that was checked, so that what is read is that regular file.
  __gnu_cxx::stdio_filebuf<char> buffer(input.release(), std::ios::in | std::ios::binary);
  std::istream stream(&buffer);
  bool one_only = (format->Flags() & READONEONLY) != 0;

  QuietOpenBabel quiet;
  ob::obErrorLog.ClearLog();
  ob::OBMol mol;
  bool read = conversion.Read(&mol, &stream);
  int empty_in_a_row = 0;
  while (read) {
    ImportedStructure structure = imported(mol, file, reading.format);
    // Some formats give an empty structure without a title at the end of the file (the end
    // record of a PDB file; formats that never run out give one at every further read): that
    // is no structure of the file.
    if (structure.atoms.empty() && structure.title.empty() && at_end(conversion.GetInStream())) break;
    empty_in_a_row = structure.atoms.empty() ? empty_in_a_row + 1 : 0;
    if (empty_in_a_row == max_empty_in_a_row) {
      reading.failure = "it gives nothing but empty structures";
      return reading;
    }
    reading.structures.push_back(std::move(structure));
    if (one_only || (keep_going && !keep_going())) break;
    mol.Clear();
    ob::obErrorLog.ClearLog();
    read = conversion.Read(&mol);
  }
  std::string reason = read ? std::string{} : logged_reason();
  if (!reason.empty())
    reading.failure = reason;
  else if (reading.structures.empty())
    reading.failure = "no structure found in it";
  ob::obErrorLog.ClearLog();
  return reading;
}

}  // namespace molsite
