// The intro's main routine: start-up (text screen cleared, break check off, random seed from
// the clock, graphics mode, stars, logo, glyph table), the frame loop paced by two vertical
// retraces per pass, and the exit to text mode with the coloured credit line.
#include <array>
#include <cstddef>
#include <string_view>

#include "adintro/intro.h"
#include "platform/text_console.h"
#include "platform/vga_bios.h"

namespace adintro {

std::uint8_t keyCode = pc::key::kSpace;

namespace {

inline constexpr std::uint8_t kBlankCode = pc::key::kSpace;
inline constexpr int kExitStatus = 0;

// Standard text colours of the credit line.
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kWhite = 15;

struct CreditPiece {
    std::string_view text;
    int colour;
};

inline constexpr std::string_view kHandle = kAuthorHandle;

// Piece 14: the handle after its first letter, followed by one blank.
consteval std::array<char, kHandle.size()> HandleRest() {
    std::array<char, kHandle.size()> rest{};
    for (std::size_t i = 1; i < kHandle.size(); ++i) rest[i - 1] = kHandle[i];
    rest[kHandle.size() - 1] = ' ';
    return rest;
}
inline constexpr std::array<char, kHandle.size()> kHandleRest = HandleRest();

// Each word: white first letter, light grey second, dark grey rest with its trailing blank;
// the handle light grey then white; the group's name light grey between dark grey brackets.
inline constexpr CreditPiece kCreditLine[] = {
    {"A", kWhite},
    {"r", kLightGrey},
    {"t ", kDarkGrey},
    {"a", kWhite},
    {"n", kLightGrey},
    {"d ", kDarkGrey},
    {"C", kWhite},
    {"o", kLightGrey},
    {"ding ", kDarkGrey},
    {"b", kWhite},
    {"y", kLightGrey},
    {": ", kDarkGrey},
    {kHandle.substr(0, 1), kLightGrey},
    {std::string_view(kHandleRest.data(), kHandleRest.size()), kWhite},
    {"[", kDarkGrey},
    {"TAVIK", kLightGrey},
    {"]", kDarkGrey},
};

int passCount = 0;

} // namespace

void ShowCreditLine() {
    pc::SetVideoMode(pc::kModeText);
    for (const CreditPiece& piece : kCreditLine) {
        pc::SetTextColour(piece.colour);
        pc::WriteText(piece.text);
    }
    pc::WriteLineEnd();
    pc::SetTextColour(kLightGrey);
}

void ResetIntroState() {
    starTable = {};
    rotateX = false;
    rotateY = false;
    rotateZ = false;
    keyCode = kBlankCode;
    glyphTable = {};
    scrollPosition = 0;
    passCount = 0;
}

void StartUp() {
    pc::ClearTextScreen();
    pc::SetBreakCheck(false);
    pc::SeedFromClock();
    pc::SetVideoMode(pc::kModeGraphics);
    for (int star = 1; star <= kStarCount; ++star) InitStar(star);
    rotateX = false;
    rotateY = false;
    rotateZ = true;
    keyCode = kBlankCode;
    DrawPicture(boardLogo, kLogoColumn, kLogoRow);
    LoadGlyphTable();
}

void RunPass() {
    for (int star = 1; star <= kStarCount; ++star) UpdateStar(star);
    pc::WaitForRetrace();
    ScrollStep();
    pc::WaitForRetrace();
    ScrollStep();
    WrapScrollPosition();
    if (pc::KeyWaiting()) keyCode = pc::ReadKeyCode();
    ++passCount;
}

void RunIntro() {
    ResetIntroState();
    StartUp();
    do {
        RunPass();
    } while (keyCode != kEscapeCode);
    ShowCreditLine();
    pc::EndProcess(kExitStatus);
}

int RunIntroPasses(int passLimit) {
    ResetIntroState();
    StartUp();
    while (passCount < passLimit) {
        RunPass();
        if (keyCode == kEscapeCode) break;
    }
    return passCount;
}

int CompletedPasses() {
    return passCount;
}

} // namespace adintro
