#pragma once

// A complete JSON parse that keeps every number as written.
//
// The document is validated and tokenised by Boost.JSON's event parser and laid out as a flat
// tape: each value is one entry, and a container's entry records where its contents end, so
// that skipping a value is one step. Texts (keys, strings and numbers) are kept unescaped in
// one buffer. Numbers are converted only when read, so a number beyond any machine type is no
// parse error: the field that holds it decides whether it fits.

#include "model/JsonNode.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::detail {

class JsonTape {
public:
    struct Entry {
        JsonKind kind;
        std::size_t end;     // containers: the index just past their last entry
        std::size_t offset;  // strings, keys and numbers: their text in the text buffer
        std::size_t length;  // ... and its length
    };

    // None when the bytes are not one well-formed JSON value, or nest deeper than
    // `maximumNesting` arrays and objects.
    static std::optional<JsonTape> parse(std::string_view document, std::size_t maximumNesting);

    class Node {
    public:
        Node(const JsonTape& tape, std::size_t index) : tape_(&tape), index_(index) {}

        [[nodiscard]] JsonKind kind() const { return entry().kind; }
        [[nodiscard]] std::string_view string() const { return tape_->textOf(entry()); }
        [[nodiscard]] std::optional<double> number() const;
        [[nodiscard]] std::optional<std::int64_t> integer() const;

        template <class Visitor>
        void forEachField(Visitor&& visit) const {
            for (std::size_t key = index_ + 1; key < entry().end; key = tape_->next(key + 1)) {
                visit(tape_->textOf(tape_->entries_[key]), Node(*tape_, key + 1));
            }
        }

        template <class Visitor>
        void forEachElement(Visitor&& visit) const {
            for (std::size_t element = index_ + 1; element < entry().end;
                 element = tape_->next(element)) {
                if (!visit(Node(*tape_, element))) return;
            }
        }

    private:
        [[nodiscard]] const Entry& entry() const { return tape_->entries_[index_]; }

        const JsonTape* tape_;
        std::size_t index_;
    };

    [[nodiscard]] Node root() const { return Node(*this, 0); }

private:
    friend class TapeBuilder;

    [[nodiscard]] std::string_view textOf(const Entry& entry) const {
        return std::string_view(text_).substr(entry.offset, entry.length);
    }
    // The index of the value after the one at `index`.
    [[nodiscard]] std::size_t next(std::size_t index) const {
        const Entry& entry = entries_[index];
        bool container = entry.kind == JsonKind::array || entry.kind == JsonKind::object;
        return container ? entry.end : index + 1;
    }

    std::vector<Entry> entries_;
    std::string text_;
};

}  // namespace oru::detail
