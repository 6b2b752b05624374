#include "engine/results/ResultRow.h"

#include "engine/text/Text.h"

namespace tidemark {

namespace {

std::string link(std::string_view target, std::string_view text) {
    std::string html;
    html.reserve(target.size() + text.size() + 15);
    html.append("<a href=\"").append(target).append("\">").append(text).append("</a>");
    return html;
}

std::string commentedLink(std::string_view plain, std::string_view target) {
    std::string html = "<!--";
    html.append(plain).append("-->").append(link(target, plain));
    return html;
}

// A URL that names no "http://" anywhere, in any case, is made absolute with it; any other scheme
// it starts with stays behind the added prefix.
std::string urlCell(std::string_view url) {
    if (text::firstPos("http://", text::lowerCased(url)) == 0)
        return link("http://" + std::string(url), url);
    return link(url, url);
}

} // namespace

ResultRow MakeResultRow(const ResultRowValues& values, std::string dateText) {
    return ResultRow{
        std::move(dateText),
        text::decimalText(values.rank),
        text::decimalText(values.page),
        urlCell(values.url),
        commentedLink(values.term, values.pageURL),
        commentedLink(values.engineName, values.engineHomePage),
    };
}

} // namespace tidemark
