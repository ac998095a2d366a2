// Writes a collection's metadata as JSON-LD, as plain JSON and as a sitemap.
#include "site/collection_metadata.hpp"

#include "common/memory_streams.hpp"
#include "common/web_text.hpp"
#include "site/catalogue_text.hpp"
#include "site/citation.hpp"
#include "site/json_lists.hpp"

namespace molsite {

namespace {

// Writes the members of one JSON object, a comma before each but the first.
class JsonMembers {
 public:
  explicit JsonMembers(std::ostream& out) : out_(out) {}

  /// Starts the member `name`; its value follows.
  std::ostream& member(std::string_view name) {
    if (!first_) out_ << separator_;
    first_ = false;
    write_json_string(out_, name);
    return out_ << ": ";
  }
  void text(std::string_view name, std::string_view value) {
    member(name);
    write_json_string(out_, value);
  }
  /// The text, or null when there is none.
  void text_or_null(std::string_view name, const std::optional<std::string>& value) {
    if (value)
      text(name, *value);
    else
      member(name) << "null";
  }
  /// The member only when there is a value.
  void text_if(std::string_view name, const std::optional<std::string>& value) {
    if (value) text(name, *value);
  }
  /// Puts each later member on a line of its own.
  void one_per_line() { separator_ = ",\n"; }

 private:
  std::ostream& out_;
  std::string_view separator_ = ", ";
  bool first_ = true;
};

std::optional<std::string> date_text(const Collection& collection) {
  if (!collection.date_published) return std::nullopt;
  return collection.date_published->text();
}

// The address of a file of the site: absolute under the collection's url, else relative.
std::string file_address(const Collection& collection, std::string_view name) {
  return site_address(collection.url.value_or(""), name);
}

void write_person(std::ostream& out, const Author& author) {
  const PersonName name = split_name(author.name);
  out << '{';
  JsonMembers person(out);
  person.text("@type", "Person");
  if (author.orcid) person.text("@id", orcid_address(*author.orcid));
  person.text("name", author.name);
  if (!name.given.empty()) person.text("givenName", name.given);
  person.text("familyName", name.particle.empty() ? name.family : name.particle + " " + name.family);
  if (author.orcid) person.text("sameAs", orcid_address(*author.orcid));
  if (author.affiliation) {
    person.member("affiliation") << '{';
    JsonMembers organisation(out);
    organisation.text("@type", "Organization");
    organisation.text("name", *author.affiliation);
    out << '}';
  }
  out << '}';
}

void write_download(std::ostream& out, const Collection& collection, std::string_view format,
                    std::string_view name) {
  out << '{';
  JsonMembers download(out);
  download.text("@type", "DataDownload");
  download.text("encodingFormat", format);
  download.text("contentUrl", file_address(collection, name));
  out << '}';
}

}  // namespace

void write_dataset_json_ld(std::ostream& out, const Collection& collection, const DatasetFiles& files) {
  std::string document;
  {
    StringOutput json(document);
    json << "{";
    JsonMembers dataset(json);
    dataset.one_per_line();
    dataset.text("@context", "https://schema.org/");
    dataset.text("@type", "Dataset");
    dataset.text_if("name", collection.title);
    dataset.text_if("description", collection.description);
    dataset.text("url", file_address(collection, files.index_page));
    if (collection.doi) dataset.text("identifier", doi_address(*collection.doi));
    dataset.text_if("version", collection.version);
    dataset.text_if("datePublished", date_text(collection));
    if (collection.licence) dataset.text_if("license", licence_address(*collection.licence));
    if (!collection.keywords.empty()) write_json_texts(dataset.member("keywords"), collection.keywords);
    if (!collection.authors.empty()) {
      std::string_view separator;
      dataset.member("creator") << '[';
      for (const Author& author : collection.authors) {
        json << separator;
        write_person(json, author);
        separator = ", ";
      }
      json << ']';
    }
    if (const std::optional<Publication>& publication = collection.publication) {
      dataset.member("citation") << '{';
      JsonMembers article(json);
      article.text("@type", "ScholarlyArticle");
      if (publication->doi) article.text("@id", doi_address(*publication->doi));
      article.text_if("name", publication->citation);
      if (publication->doi) article.text("identifier", doi_address(*publication->doi));
      json << '}';
    }
    dataset.member("distribution") << '[';
    write_download(json, collection, "application/json", files.catalogue_data);
    if (files.archive) {
      json << ", ";
      write_download(json, collection, "application/zip", *files.archive);
    }
    json << "]}";
  }
  // Outside a JSON string the document holds no "<"; inside one, \u003c is the same character.
  for (char c : document) {
    if (c == '<')
      out << "\\u003c";
    else
      out << c;
  }
}

void write_collection_json(std::ostream& out, const Collection& collection) {
  out << '{';
  JsonMembers members(out);
  members.text_or_null("title", collection.title);
  members.text_or_null("description", collection.description);
  members.text_or_null("version", collection.version);
  members.text_or_null("date_published", date_text(collection));
  members.text_or_null("licence", collection.licence);
  members.text_or_null("licence_url",
                       collection.licence ? licence_address(*collection.licence) : std::nullopt);
  members.text_or_null("doi", collection.doi);
  members.text_or_null("doi_url",
                       collection.doi ? std::optional(doi_address(*collection.doi)) : std::nullopt);
  members.text_or_null("url", collection.url);
  write_json_texts(members.member("keywords"), collection.keywords);
  members.member("authors") << '[';
  std::string_view separator;
  for (const Author& author : collection.authors) {
    out << separator << '{';
    JsonMembers person(out);
    person.text("name", author.name);
    person.text_or_null("orcid", author.orcid);
    person.text_or_null("affiliation", author.affiliation);
    out << '}';
    separator = ", ";
  }
  out << ']';
  if (const std::optional<Publication>& publication = collection.publication) {
    members.member("publication") << '{';
    JsonMembers article(out);
    article.text_or_null("doi", publication->doi);
    article.text_or_null("citation", publication->citation);
    out << '}';
  } else {
    members.member("publication") << "null";
  }
  members.text("citation", plain_citation(collection));
  out << '}';
}

void write_sitemap(std::ostream& out, std::string_view url, std::span<const std::string> pages,
                   std::optional<CalendarDate> lastmod) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  const std::string modified = lastmod ? "<lastmod>" + lastmod->text() + "</lastmod>" : std::string();
  for (const std::string& page : pages) {
    out << "<url><loc>";
    write_markup_text(out, site_address(url, page));
    out << "</loc>" << modified << "</url>\n";
  }
  out << "</urlset>\n";
}

}  // namespace molsite
