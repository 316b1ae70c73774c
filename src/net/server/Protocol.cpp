/*
 * Builds the server's replies as strings and parses incoming messages into a pugixml document.
 * Replies are made by plain concatenation, so code and text go out exactly as passed and must
 * already be valid markup. CopyChildren wraps the output of ChildrenMarkup in a new tag, which
 * drops the attributes of the old root.
 */
#include "net/server/Protocol.h"

#include <sstream>

namespace tarnwick::shared::net {

namespace {

// Relayed children must come out as the sender wrote them: one line, no empty-element tags.
constexpr unsigned kWriteFlags =
    pugi::format_raw | pugi::format_no_empty_element_tags | pugi::format_no_declaration;

// Plain parse: CDATA kept, escapes decoded, no end-of-line or attribute white-space rewriting.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_escapes;

}  // namespace

std::string ErrorReply(std::string_view code, std::string_view text, ReplyForm form) {
  std::string out;
  out.reserve(48 + text.size());
  out += '<';
  out += code;
  out += form == ReplyForm::Blank ? " Status=\"ERR\" ><Error>" : " Status=\"ERR\"><Error>";
  out += text;
  out += "</Error></";
  out += code;
  out += '>';
  return out;
}

std::string OkReply(std::string_view code) {
  std::string out = "<";
  out += code;
  out += " Status=\"OK\"/>";
  return out;
}

bool ParseMessage(std::string_view text, pugi::xml_document& doc) {
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  // Callers may take document_element() right after a true result, so a parse without a root
  // element counts as failed.
  return result && doc.document_element();
}

std::string ChildrenMarkup(const pugi::xml_node& root) {
  std::ostringstream out;
  for (const pugi::xml_node& child : root.children()) {
    // Text directly under the root is skipped; text inside a child element is printed with that
    // child.
    if (child.type() == pugi::node_element) child.print(out, "", kWriteFlags, pugi::encoding_utf8);
  }
  return std::move(out).str();
}

std::string CopyChildren(std::string_view code, const pugi::xml_node& root) {
  std::string out = "<";
  out += code;
  out += '>';
  out += ChildrenMarkup(root);
  out += "</";
  out += code;
  out += '>';
  return out;
}

}  // namespace tarnwick::shared::net
