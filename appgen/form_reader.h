// Reads a saved application form back. The bytes are checked line by line against the same
// page tables and header texts the writer uses (form_file.h, question_pages.h), then written
// out as UTF-8 text or as one line of JSON through a sink the caller owns.
//
// Flow: bytes -> CheckForm -> FormLayout (each section's page and where its first answer line
// starts, or the first line that is not the form's and why) -> WriteFormText or
// WriteFormJson -> sink. Nothing here allocates, opens a file or reads a clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "question_pages.h"

namespace appgen {

// Header, general block, all six sections and the end lines (checked in question_pages.cpp).
inline constexpr std::size_t kLargestFormBytes = 2663;

// The general page and at most nine sections (kit.h).
inline constexpr int kFormSectionCount = 1 + 9;

// A kit's bounds that the reader's line buffer takes (kit_reader.h checks them on load).
inline constexpr std::size_t kMaxLabelBytes = 24;
inline constexpr std::size_t kMaxFieldLength = 78;

struct FormSection {
    const QuestionPage* page = nullptr;
    std::size_t firstAnswerLine = 0; // byte offset of its first answer line
};

struct FormLayout {
    std::array<FormSection, kFormSectionCount> sections{};
    int sectionCount = 0;
    int failedLine = 0; // 1-based; 0: the bytes are a form
    std::string_view why;
};

// Receives the output piece by piece.
struct FormSink {
    void (*write)(void* context, std::string_view bytes) = nullptr;
    void* context = nullptr;
};

FormLayout CheckForm(std::span<const std::uint8_t> bytes);

// Each line as UTF-8 through the CP437 table: answer cells never typed in (0) as blanks,
// trailing blanks dropped, LF line ends. form: bytes CheckForm accepted.
void WriteFormText(std::span<const std::uint8_t> form, FormSink sink);

// {"file":NAME,"sections":[{"title":T,"answers":[{"label":L,"answer":A},...]},...]} and LF.
// The label trimmed, the answer as in the text. fileName: any bytes.
void WriteFormJson(std::span<const std::uint8_t> form, const FormLayout& layout,
                   std::string_view fileName, FormSink sink);

} // namespace appgen
