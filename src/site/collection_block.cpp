// Writes a collection's block of the catalogue page and its member of LIST.json.
#include "site/collection_block.hpp"

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/web_text.hpp"
#include "site/catalogue_text.hpp"
#include "site/citation.hpp"

namespace molsite {

namespace {

void write_link(std::ostream& out, std::string_view address, std::string_view text,
                std::string_view css_class = {}) {
  out << "<a ";
  if (!css_class.empty()) out << "class=\"" << css_class << "\" ";
  out << "href=\"";
  write_markup_text(out, address);
  out << "\">";
  write_markup_text(out, text);
  out << "</a>";
}

void write_authors(std::ostream& out, const Collection& collection) {
  if (collection.authors.empty()) return;
  out << "<p class=\"collection-authors\">";
  std::string_view separator;
  for (const Author& author : collection.authors) {
    out << separator << "<span>";
    write_markup_text(out, single_line_text(author.name));
    if (author.affiliation) {
      out << " (";
      write_markup_text(out, single_line_text(*author.affiliation));
      out << ")";
    }
    if (author.orcid) {
      out << ' ';
      const std::string address = orcid_address(*author.orcid);
      write_link(out, address, address, "orcid");
    }
    out << "</span>";
    separator = "; ";
  }
  out << "</p>\n";
}

// Version, date, licence, DOI and keywords, on one line.
void write_facts(std::ostream& out, const Collection& collection) {
  std::string_view separator;
  const auto fact = [&out, &separator](std::string_view label) -> std::ostream& {
    if (separator.empty()) out << "<p class=\"collection-facts\">";
    out << separator << "<span>" << label;
    separator = " &middot; ";
    return out;
  };
  if (collection.version) {
    fact("Version ");
    write_markup_text(out, single_line_text(*collection.version));
    out << "</span>";
  }
  if (collection.date_published) fact("Published ") << collection.date_published->text() << "</span>";
  if (collection.licence) {
    fact("Licence: ");
    if (const std::optional<std::string> address = licence_address(*collection.licence))
      write_link(out, *address, *collection.licence);
    else
      write_markup_text(out, *collection.licence);
    out << "</span>";
  }
  if (collection.doi) {
    fact("DOI: ");
    const std::string address = doi_address(*collection.doi);
    write_link(out, address, address);
    out << "</span>";
  }
  if (!collection.keywords.empty()) {
    fact("Keywords: ");
    std::string_view comma;
    for (const std::string& keyword : collection.keywords) {
      out << comma;
      write_markup_text(out, single_line_text(keyword));
      comma = ", ";
    }
    out << "</span>";
  }
  if (!separator.empty()) out << "</p>\n";
}

void write_citing(std::ostream& out, const Collection& collection) {
  out << "<div class=\"collection-cite\">\n<h3>How to cite</h3>\n<p class=\"citation\">";
  write_markup_text(out, plain_citation(collection));
  out << "</p>\n<pre class=\"bibtex\">";
  std::ostringstream bibtex;
  write_bibtex(bibtex, collection);
  write_markup_text(out, bibtex.str());
  out << "</pre>\n";
  if (const std::optional<Publication>& publication = collection.publication) {
    out << "<p class=\"collection-publication\">The article that describes the collection: ";
    if (publication->citation) write_markup_text(out, single_line_text(*publication->citation));
    if (publication->doi) {
      const std::string address = doi_address(*publication->doi);
      out << (publication->citation ? " " : "");
      write_link(out, address, address);
    }
    out << "</p>\n";
  }
  out << "</div>\n";
}

}  // namespace

DatasetFiles dataset_files(const SiteList& site) {
  DatasetFiles files{.index_page = index_page_name(site.list_name),
                     .catalogue_data = catalogue_data_name(site.list_name)};
  if (site.with_archive) files.archive = archive_name(site.list_name);
  return files;
}

void write_collection_block(std::ostream& out, const Collection& collection, const DatasetFiles& files) {
  out << "<section class=\"collection\">\n";
  if (collection.title) {
    out << "<h2 class=\"collection-title\">";
    write_markup_text(out, single_line_text(*collection.title));
    out << "</h2>\n";
  }
  write_authors(out, collection);
  write_facts(out, collection);
  if (collection.description) {
    out << "<p class=\"collection-description\">";
    write_markup_text(out, *collection.description);
    out << "</p>\n";
  }
  if (files.archive) {
    out << "<p class=\"collection-download\">Everything in one file: ";
    write_link(out, url_escaped(*files.archive, kept_in_link_name), *files.archive);
    out << " (the data sets, the coordinate files, all molecules in one extended-XYZ file, the catalogue as "
           "JSON, CITATION.cff and the SHA-256 of every file)</p>\n";
  }
  write_citing(out, collection);
  out << "</section>\n<script type=\"application/ld+json\">\n";
  write_dataset_json_ld(out, collection, files);
  out << "\n</script>\n";
}

void write_collection_block(std::ostream& out, const SiteList& site) {
  if (site.collection) write_collection_block(out, *site.collection, dataset_files(site));
}

void write_collection_member(std::ostream& out, const SiteList& site) {
  if (!site.collection) return;
  out << "\"collection\": ";
  write_collection_json(out, *site.collection);
  out << ",\n";
}

}  // namespace molsite
