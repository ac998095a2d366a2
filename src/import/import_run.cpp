// The import run: reads each structure file, names and writes one data set per structure, keeps
// existing data sets unless asked to replace them, and appends the new ones to the molecule
// list.
#include "import/import_run.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>

#include "geometry/formula.hpp"
#include "import/dataset_name.hpp"
#include "import/dataset_text.hpp"
#include "import/structure_reader.hpp"

namespace molsite {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view program = "molsite-import: ";
constexpr std::string_view fallback_name = "structure";

std::string quoted(const fs::path& path) {
  std::string text("'");
  text.append(path.string()).push_back('\'');
  return text;
}

// The file's name without the extension that chose its format (nor ".gz").
std::string file_stem(const fs::path& file) {
  fs::path name = file.filename();
  std::string extension = name.extension().string();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == ".gz") name = name.stem();
  return name.stem().string();
}

// The title of a structure that has none: the file's name, numbered in a file of several.
std::string untitled(const fs::path& file, std::size_t number, std::size_t count) {
  std::string title = file_stem(file);
  if (count > 1) title.append(" ").append(std::to_string(number));
  return title;
}

// How messages name a structure: "'set.sdf', structure 2 (Ethane)".
std::string structure_reference(const fs::path& file, std::size_t number, std::size_t count,
                                std::string_view title) {
  std::string text = quoted(file);
  if (count > 1) text.append(", structure ").append(std::to_string(number));
  text.append(" (").append(title).append(")");
  return text;
}

// The second title line: where the structure comes from.
std::string source_line(const fs::path& file, const FileReading& reading, std::size_t number) {
  std::string text = "from " + file.filename().string() + " (" + reading.format;
  if (!reading.description.empty()) text.append(": ").append(reading.description);
  text.append(")");
  std::size_t count = reading.structures.size();
  if (count > 1)
    text.append(", structure ").append(std::to_string(number)).append(" of ").append(std::to_string(count));
  return text;
}

std::vector<std::string> existing_dataset_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".kvi") names.push_back(entry.path().stem().string());
  return names;
}

bool has_atoms(const ImportedStructure& structure) {
  for (const ImportedAtom& atom : structure.atoms)
    if (atom.atomic_number != 0) return true;
  return false;
}

// True when molsite finds the keyword (written with its leading blank) in the keyword line.
bool holds_keyword(std::string_view keywords, std::string_view keyword) {
  std::string upper(keywords);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper.find(keyword) != std::string::npos;
}

// The molecule list that receives the records: opened for appending after its existing records,
// or created with the default head blocks.
class MoleculeList {
 public:
  // Opens the list; false after writing one line on `err` when it cannot take records.
  bool open(const fs::path& file, std::ostream& err) {
    file_ = file;
    std::error_code error;
    if (!fs::exists(file, error)) {
      out_.open(file, std::ios::binary);
      out_ << default_list_head();
      return written(err);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      err << program << "cannot read " << quoted(file) << ": " << std::strerror(errno) << '\n';
      return false;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<ListedRecords> records = read_listed_records(text);
    if (!records) {
      err << program << quoted(file)
          << " cannot take records: it is not a molecule list whose two head blocks each end"
             " with a line holding ++++\n";
      return false;
    }
    if (records->ends_inside_record) {
      err << program << quoted(file)
          << " cannot take records: its last record is cut short (a record is the formula, the"
             " data-set name, up to four REF: lines and the species)\n";
      return false;
    }
    listed_.insert(records->names.begin(), records->names.end());
    if (records->end < text.size()) {
      // Blank lines after the last record would be read as the start of the next one.
      out_.open(file, std::ios::binary | std::ios::trunc);
      out_ << std::string_view(text).substr(0, records->end);
    } else {
      out_.open(file, std::ios::binary | std::ios::app);
    }
    if (records->end > 0 && text[records->end - 1] != '\n') out_ << '\n';
    return written(err);
  }

  bool holds(const std::string& name) const { return listed_.contains(name); }

  // Appends a record; false after writing one line on `err` when it cannot be written.
  bool add(std::string_view formula, const std::string& name, std::string_view species, std::ostream& err) {
    write_list_record(out_, formula, name, species);
    listed_.insert(name);
    return written(err);
  }

 private:
  bool written(std::ostream& err) {
    out_.flush();
    if (out_) return true;
    err << program << "cannot write " << quoted(file_) << ": " << std::strerror(errno) << '\n';
    return false;
  }

  fs::path file_;
  std::ofstream out_;
  std::set<std::string> listed_;
};

}  // namespace

ImportCommand read_import_command_line(const std::vector<std::string>& args) {
  ImportCommand command;
  auto fail = [&command](std::string error) {
    command.action = ImportCommand::Action::usage_error;
    command.error = std::move(error);
    return command;
  };
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      command.options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      command.action = ImportCommand::Action::help;
      return command;
    }
    if (arg == "--version") {
      command.action = ImportCommand::Action::version;
      return command;
    }
    if (arg == "--force") {
      command.options.force = true;
      continue;
    }
    std::size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    if (name != "--into" && name != "--list" && name != "--keywords") return fail("unknown option " + arg);
    std::string value;
    if (equals != std::string::npos)
      value = arg.substr(equals + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    else
      return fail(name + " needs a value");
    if (name == "--keywords") {
      command.options.keywords = value;
    } else if (value.empty()) {
      return fail(name + " needs a file or folder name");
    } else if (name == "--into") {
      command.options.dataset_folder = value;
    } else {
      command.options.list = value;
    }
  }
  if (command.options.files.empty()) return fail("no structure file given");
  return command;
}

std::string import_usage() {
  return "Usage: molsite-import [--into DATASET_FOLDER] [--list FILES_TXT] [--keywords TEXT] [--force] "
         "FILE...\n"
         "\n"
         "Turns every structure of every FILE (any format Open Babel reads, chosen by the file's\n"
         "extension: .xyz, .mol, .sdf, .cml, .pdb, ...) into a data set for molsite.\n"
         "\n"
         "  --into DATASET_FOLDER  where the data sets go (default data_sets; created when missing)\n"
         "  --list FILES_TXT       append a record for each data set to this molecule list\n"
         "                         (created with short head blocks when missing)\n"
         "  --keywords TEXT        the keyword line of the data sets (default: empty)\n"
         "  --force                replace data sets that exist already\n"
         "  -h, --help             print this text\n"
         "  --version              print the version\n";
}

int run_import(const ImportOptions& options, std::ostream& out, std::ostream& err) {
  MoleculeList list;
  if (options.list && !list.open(*options.list, err)) return 1;

  std::string keywords = one_line(options.keywords, std::string::npos);
  if (keywords.size() > max_dataset_line)
    err << program << "the keyword line is " << keywords.size()
        << " characters long; molsite reads the first " << max_dataset_line << '\n';
  if (holds_keyword(keywords, " KEVRO"))
    err << program << "with KEVRO molsite bonds atom 2 to atom 1, so atom 2 of the imported geometries moves;"
        << " leave KEVRO out\n";

  std::error_code error;
  fs::create_directories(options.dataset_folder, error);
  if (error) {
    err << program << "cannot create the folder " << quoted(options.dataset_folder) << ": " << error.message()
        << '\n';
    return 1;
  }
  DatasetNames names(existing_dataset_names(options.dataset_folder));

  bool every_file_read = true;
  std::vector<std::string> kept;
  for (const fs::path& file : options.files) {
    FileReading reading = read_structure_file(file);
    std::size_t count = reading.structures.size();
    bool any_atoms = false;
    for (std::size_t i = 0; i < count; ++i) {
      const ImportedStructure& structure = reading.structures[i];
      std::size_t number = i + 1;
      std::string title = one_line(structure.title, std::string::npos);
      if (title.empty()) title = untitled(file, number, count);
      std::string reference = structure_reference(file, number, count, title);
      any_atoms = any_atoms || has_atoms(structure);
      if (std::optional<std::string> problem = unusable_structure(structure)) {
        err << program << reference << ' ' << *problem << "; skipped\n";
        continue;
      }
      if (structure.dimension == 2)
        err << program << reference << " has flat (2D) coordinates; imported as they are\n";
      if (structure.implicit_hydrogens > 0)
        err << program << reference << " implies " << structure.implicit_hydrogens
            << " hydrogen atoms without positions; the data set holds only the atoms with positions\n";

      std::string base = safe_dataset_name(title);
      if (base.empty()) base = safe_dataset_name(untitled(file, number, count));
      if (base.empty()) base = fallback_name;
      std::string name = names.claim(base);
      if (names_transition_state(name))
        err << program << "data set '" << name << "' has \" TS\" or \" TRANSI\" in its name: molsite shows it"
            << " only in lists whose name holds \"transition\"\n";

      fs::path dataset = options.dataset_folder / (name + ".kvi");
      std::string formula = hill_formula(geometry_element_counts(store_element_numbers(structure)));
      if (fs::exists(dataset, error) && !options.force) {
        kept.push_back(name);
      } else {
        std::ofstream text(dataset, std::ios::binary);
        write_dataset(text, structure, keywords, title, source_line(file, reading, number));
        text.close();
        if (!text) {
          err << program << "cannot write " << quoted(dataset) << ": " << std::strerror(errno) << '\n';
          return 1;
        }
        out << "wrote " << dataset.string() << " (" << formula << ")\n";
      }
      // A kept data set gets its record too: importing again with --list lists what is there.
      if (options.list && !list.holds(name) &&
          !list.add(list_formula(formula), name, species_text(title), err))
        return 1;
    }
    if (reading.failure) {
      every_file_read = false;
      err << program << "cannot read " << quoted(file);
      if (count > 0) err << " beyond structure " << count;
      err << ": " << *reading.failure << '\n';
    } else if (!any_atoms) {
      every_file_read = false;
      err << program << "cannot read " << quoted(file) << ": it holds no structure with atoms\n";
    }
  }
  if (!kept.empty()) {
    err << program << "kept " << kept.size() << " existing data set" << (kept.size() == 1 ? "" : "s")
        << " (--force replaces them):";
    for (std::size_t i = 0; i < kept.size(); ++i)
      err << (i == 0 ? " " : ", ") << kept[i];
    err << '\n';
  }
  return every_file_read ? 0 : 1;
}

}  // namespace molsite
