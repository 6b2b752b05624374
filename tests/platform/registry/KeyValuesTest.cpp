/*
 * PlainKey is the reference: a vector searched in turn with sameRegistryName, which keeps each
 * value's first spelling and position while taking the latest type and data. HiveGenerator builds
 * sections whose paths and value names recur in other letter cases, and textOf writes them as
 * REGEDIT4 text. The parsed hive is compared with the same sections merged through PlainKey, both
 * by full value lists and by random lookups. Copies, round trips through formatRegedit4, and one
 * key of 5001 values are checked the same way.
 */
#include "platform/registry/Regedit4Format.h"
#include "platform/registry/RegistryHive.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Keys of many values, compared on generated hives with the plain search they were filled by
// before their values had an index: the same values in the same order, spellings and data.
namespace tidemark {
namespace {

// The plain search: each value looked for in turn, the first spelling kept.
struct PlainKey {
    std::string path;
    std::vector<RegistryValue> values;

    // A match keeps the stored name and place and replaces type and data; for example, setting
    // "VALUE3" onto a stored "value3" leaves "value3" where it was, holding the new data. A new
    // name goes to the end.
    void setValue(const RegistryValue& value) {
        for (RegistryValue& stored : values)
            if (sameRegistryName(stored.name, value.name)) {
                stored.type = value.type;
                stored.data = value.data;
                return;
            }
        values.push_back(value);
    }

    const RegistryValue* findValue(const std::string& name) const {
        for (const RegistryValue& stored : values)
            if (sameRegistryName(stored.name, name))
                return &stored;
        return nullptr;
    }
};

// A section named again adds its values to the first key of its path.
void addSection(std::vector<PlainKey>& keys, const PlainKey& section) {
    // Merges into the first key whose path matches ignoring case; that key keeps its own spelling
    // of the path.
    for (PlainKey& key : keys)
        if (sameRegistryName(key.path, section.path)) {
            for (const RegistryValue& value : section.values)
                key.setValue(value);
            return;
        }
    keys.push_back(section);
}

class HiveGenerator final {
public:
    // The seed fixes the whole sequence, so each seed gives the same hive on every run.
    explicit HiveGenerator(unsigned seed) : random_(seed) {}

    std::string anyCase(std::string name) {
        // Each lowercase letter becomes uppercase with a chance of one in three, so "value7" may
        // come back as "vAluE7".
        for (char& c : name)
            if (random_() % 3 == 0 && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return name;
    }

    // A name out of a pool small enough that names come again, in other spellings.
    std::string valueName() {
        const unsigned pick = random_() % 40;
        // A pick of 0 gives the empty name; the others give "value1" to "value39".
        return pick == 0 ? std::string() : anyCase("value" + std::to_string(pick));
    }

    RegistryValue value() {
        RegistryValue value;
        value.name = valueName();
        switch (random_() % 3) {
        case 0:
            // Text data from "t0" to "t999".
            return RegistryValue::textValue(value.name, "t" + std::to_string(random_() % 1000));
        case 1:
            value.type = RegDword;
            // Four copies of one random byte.
            value.data = std::string(4, static_cast<char>(random_() % 256));
            return value;
        default:
            value.type = random_() % 2 ? RegBinary : RegExpandSz;
            // Zero to four copies of one random byte.
            value.data = std::string(random_() % 5, static_cast<char>(random_() % 256));
            return value;
        }
    }

    // Sections of a few paths, each named again now and then, with up to 60 values each.
    std::vector<PlainKey> sections() {
        // One to twelve sections over only four paths, key0 to key3, so paths repeat; each has 0
        // to 60 values.
        std::vector<PlainKey> list(1 + random_() % 12);
        for (PlainKey& section : list) {
            section.path = anyCase("software\\vendor\\key" + std::to_string(random_() % 4));
            const unsigned count = random_() % 61;
            for (unsigned i = 0; i < count; ++i)
                section.values.push_back(value());
        }
        return list;
    }

    // Raw draws, for callers that need a count.
    unsigned next() { return static_cast<unsigned>(random_()); }

private:
    std::mt19937 random_;
};

// One value line (or lines) as the REGEDIT4 form writes it.
std::string valueLines(const RegistryValue& value) {
    RegistryHive one;
    one.ensureKey("K").setValue(value);
    const std::string formatted = formatRegedit4(one);
    // The key's lines start after the "]\n" of its header; the last character dropped is the blank
    // line that ends the key. So "[K]\n\"a\"=\"b\"\n\n" gives "\"a\"=\"b\"\n".
    const std::size_t start = formatted.find("]\n") + 2;
    return formatted.substr(start, formatted.size() - start - 1);
}

// The sections in the REGEDIT4 form, values as they come, repeated names included.
std::string textOf(const std::vector<PlainKey>& sections) {
    std::string text = "REGEDIT4\n";
    for (const PlainKey& section : sections) {
        text += "\n[" + section.path + "]\n";
        for (const RegistryValue& value : section.values)
            text += valueLines(value);
    }
    return text;
}

void expectSameKey(const RegistryKey& key, const PlainKey& plain) {
    EXPECT_EQ(key.path(), plain.path);
    EXPECT_EQ(key.values(), plain.values);
}

TEST(KeyValues, GeneratedHivesLoadAsThePlainSearchLoadsThem) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        HiveGenerator generate(seed);
        const std::vector<PlainKey> sections = generate.sections();
        std::vector<PlainKey> expected;
        for (const PlainKey& section : sections) {
            // A section's own repeated names are collapsed first, as setValue would collapse them;
            // then the section merges into any earlier one with the same path.
            PlainKey read{section.path, {}};
            for (const RegistryValue& value : section.values)
                read.setValue(value);
            addSection(expected, read);
        }

        const RegistryHive hive = parseRegedit4(textOf(sections), "generated.reg");
        ASSERT_EQ(hive.keys().size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            expectSameKey(hive.keys()[k], expected[k]);
            // Random names, present or not, must be found or missed alike, and with equal
            // contents.
            for (int probe = 0; probe < 20; ++probe) {
                const std::string name = generate.valueName();
                const RegistryValue* found = hive.keys()[k].findValue(name);
                const RegistryValue* plain = expected[k].findValue(name);
                ASSERT_EQ(found != nullptr, plain != nullptr) << name;
                if (found != nullptr) {
                    EXPECT_EQ(*found, *plain) << name;
                }
            }
        }
        // Formatting and parsing again must give an equal hive.
        EXPECT_EQ(parseRegedit4(formatRegedit4(hive), "again.reg"), hive);
    }
}

TEST(KeyValues, SetValueKeepsOrderAndFirstSpellingAsThePlainSearchDoes) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        HiveGenerator generate(seed);
        RegistryKey key("Software\\Vendor\\Key");
        PlainKey plain{"Software\\Vendor\\Key", {}};
        // Up to 299 values go into one key.
        const unsigned count = generate.next() % 300;
        for (unsigned i = 0; i < count; ++i) {
            const RegistryValue value = generate.value();
            key.setValue(value);
            plain.setValue(value);
        }
        expectSameKey(key, plain);
        // A copy carries its values' index along and goes on alike.
        RegistryKey copy = key;
        for (unsigned i = 0; i < 50; ++i) {
            const RegistryValue value = generate.value();
            copy.setValue(value);
            plain.setValue(value);
            // Each set is read back at once, so a copy still tied to the original's index would
            // show here.
            ASSERT_EQ(copy.findValue(value.name)->data, value.data);
        }
        expectSameKey(copy, plain);
    }
}

TEST(KeyValues, AKeyOfManyValuesNamedTwiceKeepsTheFirstSectionsOrder) {
    std::string text = "REGEDIT4\n\n[Software\\Many]\n";
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i)
        text += "\"Value" + std::to_string(i) + "\"=\"first\"\n";
    // The same path again in capitals, with its 5000 names in reverse order, in capitals, and with
    // new data.
    text += "\n[SOFTWARE\\MANY]\n";
    for (int i = count; i-- > 0;)
        text += "\"VALUE" + std::to_string(i) + "\"=\"second\"\n";
    text += "\"Added\"=\"new\"\n";
    const RegistryHive hive = parseRegedit4(text, "many.reg");
    ASSERT_EQ(hive.keys().size(), 1u);
    const std::vector<RegistryValue>& values = hive.keys().front().values();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(count + 1));
    // The first section's order and spelling stay, carrying the second section's data.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(values[static_cast<std::size_t>(i)],
                  RegistryValue::textValue("Value" + std::to_string(i), "second"));
    EXPECT_EQ(values.back(), RegistryValue::textValue("Added", "new"));
    EXPECT_EQ(hive.keys().front().findValue("value4321")->text(), "second");
    // Names run from Value0 to Value4999, so Value5000 is absent.
    EXPECT_EQ(hive.keys().front().findValue("Value5000"), nullptr);
}

} // namespace
} // namespace tidemark
