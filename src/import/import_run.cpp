// The import run: reads each structure file, names and writes one data set per structure, keeps
// existing data sets unless asked to replace them, and appends the new ones to the molecule
// list.
#include "import/import_run.hpp"

#include <set>
#include <sstream>
#include <string_view>

#include "common/files.hpp"
#include "common/interrupts.hpp"
#include "geometry/formula.hpp"
#include "import/dataset_name.hpp"
#include "import/dataset_text.hpp"
#include "import/input_file.hpp"
#include "import/messages.hpp"
#include "import/reading_thread.hpp"
#include "import/structure_reader.hpp"

namespace molsite {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view fallback_name = "structure";
constexpr std::string_view molsite_list_name = "files.txt";  // the molecule list molsite reads
// Existing data sets up to this size are compared with the new one; a larger one is not one that
// molsite-import wrote (1000 atoms take less than 100 kB).
constexpr std::uint64_t max_compared_dataset_size = 16 << 20;
constexpr std::string_view max_compared_dataset_size_text = "16 MiB";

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
  if (structure.oversized_atom_count > 0) return true;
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

// The molecule list that receives the records: read whole at the start, the new records added
// to it in memory, and put in place whole at the end, so that it is never met half written.
class MoleculeList {
 public:
  // Reads the list (a missing one starts with the default head blocks); false after writing one
  // line on `err` when it cannot take records.
  bool open(const fs::path& file, std::ostream& err) {
    file_ = file;
    // A list kept elsewhere behind a symbolic link is written where it is.
    std::error_code error;
    if (fs::is_symlink(file, error)) {
      fs::path target = fs::weakly_canonical(file, error);
      if (!error) file_ = target;
    }
    InputFile input(file_.string(), max_list_size, max_list_size_text);
    if (input.missing()) {
      fs::path folder = file_.parent_path();
      if (!folder.empty() && !fs::is_directory(folder, error)) {
        report(err, "cannot write ", quoted(file), ": the folder ", quoted(folder), " does not exist");
        return false;
      }
      text_ = default_list_head();
      changed_ = true;
      return true;
    }
    if (!input.readable() || !input.read_all(text_)) {
      report(err, "cannot read the molecule list ", quoted(file), ": ", input.failure());
      return false;
    }
    std::optional<ListedRecords> records = read_listed_records(text_);
    if (!records) {
      report(err, quoted(file),
             " cannot take records: it is not a molecule list whose two head blocks each end"
             " with a line holding ++++");
      return false;
    }
    if (records->ends_inside_record) {
      report(err, quoted(file),
             " cannot take records: its last record is cut short (a record is the formula, the"
             " data-set name, up to four REF: lines and the species)");
      return false;
    }
    listed_.insert(records->names.begin(), records->names.end());
    // Blank lines after the last record would be read as the start of the next one.
    if (records->end < text_.size()) {
      text_.resize(records->end);
      changed_ = true;
    }
    if (!text_.empty() && text_.back() != '\n') {
      text_.push_back('\n');
      changed_ = true;
    }
    return true;
  }

  bool holds(const std::string& name) const { return listed_.contains(name); }

  void add(std::string_view formula, const std::string& name, std::string_view species) {
    std::ostringstream record;
    write_list_record(record, formula, name, species);
    text_.append(record.view());
    listed_.insert(name);
    changed_ = true;
  }

  // Puts the list with its new records in place, complete, when it changed; false after writing
  // one line on `err` when it cannot be written (it is then left as it was).
  bool save(FileReplacer& replacer, std::ostream& err) {
    if (!changed_) return true;
    try {
      replacer.replace(file_.string(), text_);
    } catch (const FileError& failure) {
      report(err, failure.what(), "; the molecule list is left as it was");
      return false;
    }
    changed_ = false;
    return true;
  }

 private:
  fs::path file_;
  std::string text_;
  bool changed_ = false;
  std::set<std::string> listed_;
};

// What is found under the name of a data set about to be written.
struct FoundDataset {
  enum class Kind { nothing, same, other, damaged } kind = Kind::nothing;
  std::string why;  // for a damaged one: what is wrong with it
};

FoundDataset look_at_dataset(const fs::path& dataset, std::string_view content) {
  using Kind = FoundDataset::Kind;
  InputFile input(dataset.string(), max_compared_dataset_size, max_compared_dataset_size_text);
  if (input.missing()) return {};
  if (input.too_large()) return {Kind::other, {}};  // far larger than any imported data set
  std::string existing;
  if (!input.readable() || !input.read_all(existing))
    return {Kind::damaged, "cannot be read: " + input.failure()};
  if (existing == content) return {Kind::same, {}};
  // A data set is written whole; one that stops short was cut by a full disk or an interrupt
  // of an earlier program, and molsite would show only part of the structure.
  if (existing.empty()) return {Kind::damaged, "is empty"};
  if (content.starts_with(existing))
    return {Kind::damaged, "holds only the first " + std::to_string(existing.size()) + " of the " +
                               std::to_string(content.size()) + " bytes of this structure's data set"};
  if (existing.back() != '\n') return {Kind::damaged, "ends inside a line"};
  return {Kind::other, {}};
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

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
         "Options:\n"
         "  --into DATASET_FOLDER  where the data sets go (default data_sets; created when missing)\n"
         "  --list FILES_TXT       append a record for each data set to this molecule list\n"
         "                         (created with short head blocks when missing)\n"
         "  --keywords TEXT        the keyword line of the data sets (default: empty)\n"
         "  --force                replace data sets that exist already\n"
         "  -h, --help             print this text\n"
         "  --version              print the version\n"
         "\n"
         "Exit status:\n"
         "  0         every file was read\n"
         "  1         a file could not be read or written, a structure holds an element\n"
         "            molsite does not know, or the command line is wrong\n"
         "  130, 143  interrupted by SIGINT (Ctrl+C) or SIGTERM\n";
}

ImportEnd run_import(const ImportOptions& options, std::ostream& out, std::ostream& err) {
  // From here on Ctrl+C and SIGTERM are taken by the watch: while a file is read they end the
  // import at once, while data sets are written once the one being written is complete; the
  // import then ends with the molecule list naming what was written.
  InterruptWatch interrupts;
  ImportEnd end;
  MoleculeList list;
  if (options.list) {
    if (!list.open(*options.list, err)) {
      end.exit_status = 1;
      return end;
    }
    if (options.list->filename() != molsite_list_name)
      report(err, quoted(*options.list), " is not the list molsite reads: molsite reads ", molsite_list_name,
             " in its working folder");
  }

  std::string keywords = one_line(options.keywords, std::string::npos);
  if (keywords.size() > max_dataset_line)
    report(err, "the keyword line is ", std::to_string(keywords.size()),
           " characters long; molsite reads the first ", std::to_string(max_dataset_line));
  if (holds_keyword(keywords, " KEVRO"))
    report(err, "with KEVRO molsite bonds atom 2 to atom 1, so atom 2 of the imported geometries moves;",
           " leave KEVRO out");

  std::error_code error;
  fs::create_directories(options.dataset_folder, error);
  if (error) {
    report(err, "cannot create the folder ", quoted(options.dataset_folder), ": ", error.message());
    end.exit_status = 1;
    return end;
  }
  DatasetNames names(existing_dataset_names(options.dataset_folder));
  FileReplacer replacer;

  bool every_file_read = true;
  int interrupted_by = 0;
  bool write_failed = false;
  std::size_t written = 0;
  std::vector<std::string> kept;
  // Takes an interrupt that came meanwhile. Asked between two data sets; while a file is read,
  // the wait for it watches.
  auto not_interrupted = [&interrupts, &interrupted_by] {
    if (interrupted_by == 0) interrupted_by = interrupts.pending();
    return interrupted_by == 0;
  };
  ReadingThread reader;  // started under the watch, so that it holds the interrupts back too
  for (const fs::path& file : options.files) {
    if (!not_interrupted()) break;
    std::optional<FileReading> file_reading = reader.read(file, interrupts, interrupted_by);
    if (!file_reading) {
      end.reading_left_running = true;
      break;
    }
    const FileReading& reading = *file_reading;
    std::size_t count = reading.structures.size();
    bool any_atoms = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (!not_interrupted()) break;
      const ImportedStructure& structure = reading.structures[i];
      std::size_t number = i + 1;
      std::string title = one_line(structure.title, std::string::npos);
      if (title.empty()) title = untitled(file, number, count);
      std::string reference = structure_reference(file, number, count, title);
      any_atoms = any_atoms || has_atoms(structure);
      if (structure.oversized_atom_count > 0) {
        report(err, reference, " has ", std::to_string(structure.oversized_atom_count),
               " atoms; molsite reads at most ", std::to_string(max_geometry_atoms),
               " in a geometry; not imported");
        every_file_read = false;
        continue;
      }
      if (const std::optional<UnknownElement>& unknown = structure.unknown_element) {
        // Imported without it, the atom would be missing from the formula and the site.
        report(err, reference, ": atom ", std::to_string(unknown->atom), " is '",
               one_line(unknown->symbol, 20), "', an element molsite does not know; not imported");
        every_file_read = false;
        continue;
      }
      if (std::optional<std::string> problem = unusable_structure(structure)) {
        report(err, reference, " ", *problem, "; skipped");
        continue;
      }
      if (structure.dimension == 2)
        report(err, reference, " has flat (2D) coordinates; imported as they are");
      if (structure.implicit_hydrogens > 0)
        report(err, reference, " implies ",
               plural(static_cast<std::size_t>(structure.implicit_hydrogens),
                      "hydrogen atom without a position", "hydrogen atoms without positions"),
               "; the data set holds only the atoms with positions");

      std::string base = safe_dataset_name(title);
      if (base.empty()) base = safe_dataset_name(untitled(file, number, count));
      if (base.empty()) base = fallback_name;
      std::string name = names.claim(base);
      if (names_transition_state(name))
        report(err, "data set '", name, "' has \" TS\" or \" TRANSI\" in its name: molsite shows it",
               " only in lists whose name holds \"transition\"");

      fs::path dataset = options.dataset_folder / (name + ".kvi");
      std::string formula = hill_formula(geometry_element_counts(store_element_numbers(structure)));
      std::ostringstream text;
      write_dataset(text, structure, keywords, title, source_line(file, reading, number));
      FoundDataset found = look_at_dataset(dataset, text.view());
      if (found.kind != FoundDataset::Kind::nothing && !options.force) {
        if (found.kind == FoundDataset::Kind::damaged)
          report(err, "kept ", quoted(dataset), ", which ", found.why, "; --force replaces it");
        else
          kept.push_back(name);
      } else {
        try {
          replacer.replace(dataset.string(), text.view());
        } catch (const FileError& failure) {
          report(err, failure.what());
          write_failed = true;
          break;
        }
        ++written;
        print_line(out, "wrote " + dataset.string() + " (" + formula + ")");
      }
      // A kept data set gets its record too: importing again with --list lists what is there.
      if (options.list && !list.holds(name)) list.add(list_formula(formula), name, species_text(title));
    }
    if (interrupted_by != 0 || write_failed) break;
    if (reading.failure) {
      every_file_read = false;
      report(err, "cannot read ", quoted(file), count > 0 ? " beyond structure " + std::to_string(count) : "",
             ": ", *reading.failure);
    } else if (!any_atoms) {
      every_file_read = false;
      report(err, "cannot read ", quoted(file), ": it holds no structure with atoms");
    }
  }
  if (!kept.empty()) {
    std::string names_kept;
    for (const std::string& name : kept)
      names_kept.append(names_kept.empty() ? " " : ", ").append(name);
    report(err, "kept ", plural(kept.size(), "existing data set", "existing data sets"),
           " (--force replaces them):", names_kept);
  }
  // One that came after the last data set is taken too: let through when the watch goes, it
  // would end the program before its output is flushed.
  not_interrupted();
  // The list names every data set put in place, also when the import ends early.
  bool list_saved = !options.list || list.save(replacer, err);
  if (interrupted_by != 0) {
    if (written == 0)
      report(err, "interrupted before any data set was written");
    else
      report(err, "interrupted after ", plural(written, "data set", "data sets"), " written",
             options.list && list_saved ? "; " + quoted(*options.list) + " lists them" : std::string{});
    end.exit_status = interrupted_exit_status(interrupted_by);
    return end;
  }
  end.exit_status = write_failed || !list_saved || !every_file_read ? 1 : 0;
  return end;
}

}  // namespace molsite
