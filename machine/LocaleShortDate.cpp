#include "machine/LocaleShortDate.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tidemark {

namespace {

// A run of one of Qt's date letters, or the text between two runs (quoted text included, with
// its quotes).
struct Token {
    char letter = 0; // 0 for text
    std::size_t run = 0;
    std::string text;
};

bool isDateLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y';
}

void appendText(std::vector<Token>& tokens, const std::string& text) {
    if (tokens.empty() || tokens.back().letter != 0)
        tokens.push_back({});
    tokens.back().text += text;
}

std::vector<Token> tokensOf(const std::string& qtFormat) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < qtFormat.size();) {
        const char c = qtFormat[i];
        if (c == '\'') {
            const std::size_t end = qtFormat.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? qtFormat.size() : end + 1;
            appendText(tokens, qtFormat.substr(i, stop - i));
            i = stop;
        } else if (isDateLetter(c)) {
            std::size_t run = 1;
            while (i + run < qtFormat.size() && qtFormat[i + run] == c)
                ++run;
            tokens.push_back({c, run, {}});
            i += run;
        } else {
            appendText(tokens, std::string(1, c));
            ++i;
        }
    }
    return tokens;
}

// A day of three or more letters is the weekday's name, a month of three or more its name.
bool isNumber(const Token& token) {
    return token.letter == 'y' || (token.letter != 0 && token.run <= 2);
}

std::string letters(const Token& token) {
    if (token.letter == 'y')
        return token.run == 2 ? "yy" : "yyyy";
    return std::string(std::min<std::size_t>(token.run, 2), token.letter);
}

bool canSeparate(char c) {
    return c > ' ' && c < 0x7f && std::ispunct(static_cast<unsigned char>(c)) != 0 && c != '\'' &&
           c != '"';
}

// The separator of text between two numbers that the reading skips blanks around: one sign,
// then blanks only (the reading takes the format's first character that is no letter).
char separatorOf(const std::string& text) {
    if (text.empty() || !canSeparate(text[0]))
        return 0;
    return text.find_first_not_of(' ', 1) == std::string::npos ? text[0] : 0;
}

// The format as it is when it reads back: three numbers (day, month, year once each) joined by the
// same separator.
std::string readableAsIs(const std::vector<Token>& tokens) {
    if (tokens.size() != 5)
        return {};
    std::string seen;
    std::string format;
    for (std::size_t i = 0; i < tokens.size(); i += 2) {
        if (!isNumber(tokens[i]) || seen.find(tokens[i].letter) != std::string::npos)
            return {};
        seen += tokens[i].letter;
        format += letters(tokens[i]);
        if (i + 1 < tokens.size())
            format += tokens[i + 1].text;
    }
    const char separator = separatorOf(tokens[1].text);
    return separator != 0 && separatorOf(tokens[3].text) == separator ? format : std::string();
}

// The first day, month or year of the format (a weekday's name is no day); null when it has none.
const Token* firstOf(const std::vector<Token>& tokens, char letter) {
    const auto found = std::find_if(tokens.begin(), tokens.end(), [&](const Token& token) {
        return token.letter == letter && (letter != 'd' || token.run <= 2);
    });
    return found == tokens.end() ? nullptr : &*found;
}

// Day, month and year in the order the locale shows them; a part it does not show goes last.
std::vector<char> orderOf(const std::vector<Token>& tokens) {
    std::vector<char> order;
    for (const Token& token : tokens)
        if (token.letter != 0 && &token == firstOf(tokens, token.letter))
            order.push_back(token.letter);
    for (const char letter : {'d', 'M', 'y'})
        if (std::find(order.begin(), order.end(), letter) == order.end())
            order.push_back(letter);
    return order;
}

// The locale's sign after its first number where it has one of the usual ones, else "/".
char derivedSeparator(const std::vector<Token>& tokens, char firstLetter) {
    const Token* first = firstOf(tokens, firstLetter);
    if (first == nullptr || first == &tokens.back())
        return '/';
    const std::string& text = (first + 1)->text;
    const auto sign = std::find_if(text.begin(), text.end(),
                                   [](char c) { return c == '.' || c == '-' || c == '/'; });
    return sign == text.end() ? '/' : *sign;
}

// A numeric format in the locale's order of day, month and year. A month shown by name gets as
// many digits as the day.
std::string derivedNumeric(const std::vector<Token>& tokens) {
    const Token* day = firstOf(tokens, 'd');
    const std::vector<char> order = orderOf(tokens);
    const char separator = derivedSeparator(tokens, order[0]);
    std::string format;
    for (const char letter : order) {
        if (!format.empty())
            format += separator;
        const Token* shown = firstOf(tokens, letter);
        Token field = shown != nullptr ? *shown : Token{letter, letter == 'y' ? 4u : 1u, {}};
        if (letter == 'M' && field.run > 2)
            field.run = day != nullptr ? day->run : 2;
        format += letters(field);
    }
    return format;
}

} // namespace

std::string localeShortDateFormat(const QLocale& locale) {
    return shortDateFormatFromQt(locale.dateFormat(QLocale::ShortFormat).toStdString());
}

std::string shortDateFormatFromQt(const std::string& qtFormat) {
    const std::vector<Token> tokens = tokensOf(qtFormat);
    const std::string asIs = readableAsIs(tokens);
    return asIs.empty() ? derivedNumeric(tokens) : asIs;
}

} // namespace tidemark
