// A small reader of OpenFOAM's dictionary syntax for the case-writer tests: comments, words,
// quoted strings, ( ) lists, [ ] dimension lists, { } dictionaries and entries ending with ';'.
// A syntax fault throws std::runtime_error naming the line.
#pragma once

#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

// Entries hold values and values hold entries. The forward declaration is enough because
// std::vector accepts an element type that is completed later, before the vector's members are
// used.
struct FoamValue;

// keyword followed by a dictionary, or by values up to ';'; an anonymous top-level list (the
// "N ( ... )" of a mesh boundary file) has an empty key.
struct FoamEntry {
    // A quoted keyword is stored without its quotes.
    std::string key;
    bool isDictionary = false;
    std::vector<FoamValue> values;       // one dictionary value when isDictionary
};

// The kind tells which member is filled; the others stay empty. Numbers have no kind of their own
// and arrive as Word, to be converted by the caller.
struct FoamValue {
    enum Kind { Word, String, List, Dimensions, Dictionary } kind = Word;
    std::string text;                    // Word, String
    std::vector<FoamValue> items;        // List, Dimensions
    std::vector<FoamEntry> entries;      // Dictionary
};

// Recursive descent with one token of lookahead: Scan cuts tokens, Peek and Next hand them out,
// and ReadEntries and ReadValue call each other for nested content. The position is never rewound,
// so one object reads its text once.
class FoamReader {
public:
    explicit FoamReader(const std::string& text) : text_(text) {}

    std::vector<FoamEntry> ReadFile()
    {
        std::vector<FoamEntry> entries = ReadEntries(false);
        if (Next().kind != End) Fail("text after the last entry");
        return entries;
    }

private:
    enum TokenKind { End, WordToken, StringToken, Punctuation };
    struct Token {
        TokenKind kind = End;
        std::string text;
        int line = 0;
    };

    // Names the line where the scanner stands. After a lookahead that is the line of the token
    // last scanned, which can lie below the entry at fault.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("line " + std::to_string(line_) + ": " + what);
    }

    void SkipBlanksAndComments()
    {
        // Repeats because blanks and comments can follow one another in any order; it ends when
        // neither is found.
        for (;;) {
            // The comparison adds 1 for a newline and 0 otherwise. The cast is needed because
            // isspace is undefined for negative char values.
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
                line_ += text_[pos_++] == '\n';
            // At the end of the text compare sees an empty piece and matches nothing, so the loop
            // returns. A line comment stops before its newline, which the next round counts.
            if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) Fail("unterminated comment");
                for (std::size_t k = pos_; k < end; ++k) line_ += text_[k] == '\n';
                pos_ = end + 2;
            } else {
                return;
            }
        }
    }

    // At the end of the text the token keeps its default kind End, and further calls give End
    // again.
    Token Scan()
    {
        SkipBlanksAndComments();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) return t;
        const char c = text_[pos_];
        if (std::string("(){}[];").find(c) != std::string::npos) {
            ++pos_;
            t.kind = Punctuation, t.text = std::string(1, c);
        } else if (c == '"') {
            // There are no escapes: the string ends at the next quote, and a backslash is an
            // ordinary character.
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string::npos) Fail("unterminated string");
            t.kind = StringToken, t.text = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
        } else {
            const std::size_t start = pos_;
            // A word ends at a blank, a bracket, a semicolon, a quote or the start of a comment.
            // So 0.5; gives the word 0.5 and then the semicolon, while a single slash stays inside
            // the word. The branches above have ruled out all these at the first character, so a
            // word is never empty and scanning moves on.
            while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
                   std::string("(){}[];\"").find(text_[pos_]) == std::string::npos && text_.compare(pos_, 2, "//") != 0 &&
                   text_.compare(pos_, 2, "/*") != 0)
                ++pos_;
            t.kind = WordToken, t.text = text_.substr(start, pos_ - start);
        }
        return t;
    }

    // The reference points to the single lookahead slot, which the next scan overwrites; a token
    // needed for longer must be copied, as Next does.
    const Token& Peek()
    {
        if (!peeked_) ahead_ = Scan(), peeked_ = true;
        return ahead_;
    }
    Token Next()
    {
        // Fills the slot if nothing was looked at yet, so Next works with or without a Peek before
        // it.
        Peek();
        peeked_ = false;
        return ahead_;
    }
    bool PeekIs(const char* punctuation)
    {
        // The kind is compared too, so a quoted string that contains just a bracket is not taken
        // for punctuation.
        return Peek().kind == Punctuation && Peek().text == punctuation;
    }

    // Only the first character decides, a digit or a minus sign.
    static bool IsNumber(const std::string& s) { return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'); }

    // Inside braces it consumes the closing brace and fails at the end of the text; at top level
    // it is the other way round, and a stray closing brace is a fault.
    std::vector<FoamEntry> ReadEntries(bool inBraces)
    {
        std::vector<FoamEntry> entries;
        for (;;) {
            if (inBraces && PeekIs("}")) {
                Next();
                return entries;
            }
            if (Peek().kind == End) {
                if (inBraces) Fail("missing '}'");
                return entries;
            }
            const Token key = Next();
            if (key.kind == Punctuation) Fail("unexpected '" + key.text + "'");
            FoamEntry e;
            // For 2 ( inlet { ... } outlet { ... } ) the entry gets two values, the word 2 and a
            // list of four items, names and dictionaries in turn. The count is not compared with
            // the list, and a semicolon after it is optional.
            if (!inBraces && key.kind == WordToken && IsNumber(key.text) && PeekIs("(")) {
                e.values.push_back({FoamValue::Word, key.text, {}, {}});
                e.values.push_back(ReadValue());
                if (PeekIs(";")) Next();
                entries.push_back(e);
                continue;
            }
            e.key = key.text;
            if (PeekIs("{")) {
                Next();
                e.isDictionary = true;
                FoamValue d;
                d.kind = FoamValue::Dictionary;
                d.entries = ReadEntries(true);
                e.values.push_back(d);
            } else {
                // Values are collected until the semicolon, so an entry may have none. In a 1 b 2;
                // the missing first semicolon makes one entry a with the three values 1, b and 2;
                // only a closing brace or the end of the text reveals the omission.
                while (!PeekIs(";")) {
                    if (Peek().kind == End || PeekIs("}")) Fail("entry '" + e.key + "' without ';'");
                    e.values.push_back(ReadValue());
                }
                Next();
            }
            entries.push_back(e);
        }
    }

    FoamValue ReadValue()
    {
        const Token t = Next();
        FoamValue v;
        if (t.kind == WordToken || t.kind == StringToken) {
            v.kind = t.kind == WordToken ? FoamValue::Word : FoamValue::String;
            v.text = t.text;
        } else if (t.kind == Punctuation && (t.text == "(" || t.text == "[")) {
            const char* close = t.text == "(" ? ")" : "]";
            v.kind = t.text == "(" ? FoamValue::List : FoamValue::Dimensions;
            // Items are read recursively, so lists nest to any depth. A wrong closing bracket, as
            // in (1], reaches ReadValue and fails there as unexpected.
            while (!PeekIs(close)) {
                if (Peek().kind == End) Fail(std::string("missing '") + close + "'");
                v.items.push_back(ReadValue());
            }
            Next();
        } else if (t.kind == Punctuation && t.text == "{") {
            v.kind = FoamValue::Dictionary;
            v.entries = ReadEntries(true);
        } else {
            Fail(t.kind == End ? "unexpected end" : "unexpected '" + t.text + "'");
        }
        return v;
    }

    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    // Holds a pending token only while peeked_ is true.
    Token ahead_;
    bool peeked_ = false;
};

inline std::vector<FoamEntry> ReadFoamDictionary(const std::string& text) { return FoamReader(text).ReadFile(); }

// The entry `key` of a dictionary's entries; nullptr when missing.
inline const FoamEntry* FindFoamEntry(const std::vector<FoamEntry>& entries, const std::string& key)
{
    // The first match wins when a keyword occurs twice. The pointer leads into the caller's vector
    // and is valid only as long as that vector is unchanged.
    for (const FoamEntry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

// The block-mesh dictionary as the tests look at it.
struct FoamPatch {
    // The order follows the patch list, type before name, and the brace initialisation in
    // ReadFoamBlockMesh depends on it.
    std::string type, name;
    std::vector<std::array<int, 4>> faces;
};
struct FoamBlockMesh {
    int vertices = 0;
    std::vector<std::array<int, 8>> hexes;
    std::vector<FoamPatch> patches;
};

// Reads vertices, hex blocks and patches; throws on a layout other than the writer's.
inline FoamBlockMesh ReadFoamBlockMesh(const std::string& text)
{
    const std::vector<FoamEntry> top = ReadFoamDictionary(text);
    // Returns a reference into top, which lives until the function ends. The entry must consist of
    // exactly one list, so a count written before the list is refused.
    auto list = [&](const char* key) -> const std::vector<FoamValue>& {
        const FoamEntry* e = FindFoamEntry(top, key);
        if (!e || e->values.size() != 1 || e->values[0].kind != FoamValue::List)
            throw std::runtime_error(std::string("no list '") + key + "'");
        return e->values[0].items;
    };
    auto integers = [](const FoamValue& v, std::size_t n, const char* what) {
        if (v.kind != FoamValue::List || v.items.size() != n) throw std::runtime_error(std::string("bad ") + what);
        std::vector<int> out;
        // A text that does not start as a number makes stoi throw std::invalid_argument, which is
        // not a std::runtime_error.
        for (const FoamValue& x : v.items) out.push_back(std::stoi(x.text));
        return out;
    };
    FoamBlockMesh mesh;
    for (const FoamValue& v : list("vertices")) {
        if (v.kind != FoamValue::List || v.items.size() != 3) throw std::runtime_error("bad vertex");
        ++mesh.vertices;
    }
    const std::vector<FoamValue>& blocks = list("blocks");
    // A block takes five values in a row: hex, the eight corners, the cell counts, simpleGrading
    // and the ratios. The first, second and fourth are checked; the counts and ratios are not
    // looked at.
    if (blocks.size() % 5 != 0) throw std::runtime_error("bad block list");
    for (std::size_t k = 0; k < blocks.size(); k += 5) {
        if (blocks[k].text != "hex" || blocks[k + 3].text != "simpleGrading") throw std::runtime_error("bad hex");
        const std::vector<int> p = integers(blocks[k + 1], 8, "hex corners");
        mesh.hexes.push_back({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]});
    }
    const std::vector<FoamValue>& patches = list("patches");
    // Each patch is three values in a row: type, name and the list of its faces.
    if (patches.size() % 3 != 0) throw std::runtime_error("bad patch list");
    for (std::size_t k = 0; k < patches.size(); k += 3) {
        FoamPatch p{patches[k].text, patches[k + 1].text, {}};
        if (patches[k + 2].kind != FoamValue::List) throw std::runtime_error("bad faces of " + p.name);
        for (const FoamValue& f : patches[k + 2].items) {
            const std::vector<int> q = integers(f, 4, "face");
            p.faces.push_back({q[0], q[1], q[2], q[3]});
        }
        mesh.patches.push_back(p);
    }
    // Both lists must be present, since the lookup throws for a missing one, and both must be
    // empty.
    if (list("edges").size() != 0 || list("mergePatchPairs").size() != 0) throw std::runtime_error("lists not empty");
    return mesh;
}

// The boundaryField of a field file: its patch names in order.
inline std::vector<std::string> FoamFieldPatches(const std::string& text)
{
    const std::vector<FoamEntry> top = ReadFoamDictionary(text);
    const FoamEntry* b = FindFoamEntry(top, "boundaryField");
    if (!b || !b->isDictionary) throw std::runtime_error("no boundaryField");
    std::vector<std::string> names;
    // A dictionary entry holds exactly one value, so index 0 exists once isDictionary is true.
    for (const FoamEntry& e : b->values[0].entries) names.push_back(e.key);
    return names;
}
