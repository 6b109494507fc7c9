// Program flow: start-up, the file-name page, the form's creation, the general page, the
// sections, the final page and the banner. All run state is program-wide and zero at start.
//
// The form is held in memory and reaches the disk after the final page's key, under the typed
// name only when it is complete (see platform/dos_files.h). A name that cannot be used is
// reported on rows 23-25, which no stored screen covers, and the name is typed again from an
// empty field: on the file-name page, and on the final page when the form cannot be saved.
#include "program_flow.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "field_editor.h"
#include "form_file.h"
#include "kit.h"
#include "main_menu.h"
#include "platform/dos_files.h"
#include "platform/text_console.h"

namespace appgen {

std::uint8_t formFileName[kFileNameLength + 1] = {};

namespace {

inline constexpr int kMessageRow = 23; // 1-based; rows 23-25 belong to no stored screen
inline constexpr int kMessageColumn = 4;
inline constexpr int kErrorColour = 12; // light red
inline constexpr int kHintColour = 7;
inline constexpr int kBannerColour = 7;
// The final page after a failed save: the question on row 24, the name's strip after it from
// column 45 (row 25 stays empty, so an 80x24 terminal shows all of it).
inline constexpr std::string_view kSaveAgainQuestion = "Another name, or Enter alone to give up:";
inline constexpr std::int16_t kSaveAgainColumn = 46;

// Appends text to a fixed message buffer, cutting it at the buffer's end.
struct MessageLine {
    char text[pc::kTextColumns] = {};
    std::size_t used = 0;
    void add(std::string_view part) {
        for (const char c : part)
            if (used < sizeof text) text[used++] = c;
    }
    std::string_view view() const { return {text, used}; }
};

std::string_view nameText() {
    return {reinterpret_cast<const char*>(formFileName),
            std::strlen(reinterpret_cast<const char*>(formFileName))};
}

void setAttribute(std::uint8_t attribute) {
    pc::SetTextColour(pc::AttributeForeground(attribute));
    pc::SetTextBackground(pc::AttributeBackground(attribute));
}

void clearMessageRows() {
    setAttribute(pc::StartAttribute());
    for (int row = kMessageRow; row <= pc::kTextRows; ++row) {
        pc::MoveCursor(1, row);
        for (int column = 1; column <= pc::kTextColumns; ++column) pc::WriteText(" ");
    }
}

// lead, then the name in quotes and the reason: `lead "NAME": reason.`
MessageLine fileErrorLine(std::string_view lead, int error) {
    MessageLine line;
    line.add(lead);
    line.add(" \"");
    line.add(nameText());
    line.add("\": ");
    line.add(pc::FileErrorText(error));
    line.add(".");
    return line;
}

// The reason on row 23 (`lead "NAME": reason.`) and what to do on row 24.
void showFileError(std::string_view lead, int error, std::string_view hint) {
    clearMessageRows();
    const MessageLine line = fileErrorLine(lead, error);
    pc::SetTextColour(kErrorColour);
    pc::SetTextBackground(0);
    pc::MoveCursor(kMessageColumn, kMessageRow);
    pc::WriteText(line.view());
    pc::SetTextColour(kHintColour);
    pc::MoveCursor(kMessageColumn, kMessageRow + 1);
    pc::WriteText(hint);
}

void showCreateError(int error) {
    showFileError("Cannot create", error, "Please type another file name and press Enter.");
}

// Where the form goes, for the line after the banner: the folder and the name ("" when the
// folder's path cannot be had).
char savedPath[PATH_MAX] = {};

int closeForm() {
    if (pc::TextFilePath(formFile, savedPath, sizeof savedPath) != 0) savedPath[0] = 0;
    return pc::CloseFile(formFile);
}

bool onlyBlanks(const std::uint8_t* name) {
    for (int i = 0; i < kFileNameLength && name[i] != 0; ++i)
        if (name[i] != ' ') return false;
    return true;
}

// Reads another name on row 24 of the final page; false when none was typed.
bool askAnotherName(int error) {
    showFileError("Cannot save", error, kSaveAgainQuestion);
    std::uint8_t name[kFileNameLength + 1] = {};
    pc::SetCursorShape(pc::CursorShape::Normal);
    editField(kSaveAgainColumn, kMessageRow + 1, name, kFileNameLength);
    pc::SetCursorShape(pc::CursorShape::Hidden);
    if (onlyBlanks(name)) return false;
    std::memcpy(formFileName, name, sizeof name);
    return true;
}

// Writes the form out; after a failure, under each new name typed, until it is saved or no
// name is typed. The whole form is still in memory, so every attempt writes all of it.
// Returns 0, or the error of the last attempt.
int saveForm() {
    int error = closeForm();
    while (error != 0 && askAnotherName(error)) {
        error = pc::RetargetTextFile(formFile, reinterpret_cast<const char*>(formFileName));
        if (error == 0) error = closeForm();
    }
    if (error != 0) pc::DiscardTextFile(formFile);
    formFile = nullptr;
    return error;
}

// Edits the name until a form can be created under it.
void openFormFile() {
    const Kit& kit = ActiveKit();
    bool messageShown = false;
    for (;;) {
        editField(kit.fileNameColumn, kit.fileNameRow, formFileName, kFileNameLength);
        int error = 0;
        formFile = pc::CreateTextFile(reinterpret_cast<const char*>(formFileName), error);
        if (formFile != nullptr) break;
        showCreateError(error);
        messageShown = true;
        std::memset(formFileName, 0, kFileNameLength);
    }
    if (messageShown) clearMessageRows();
}

void editPageFields(const QuestionPage& page) {
    std::uint8_t* answer = page.answers;
    for (const PageField& field : page.fields) {
        editField(field.column, field.row, answer, field.length);
        answer += field.length;
    }
}

void writePageLines(const QuestionPage& page) {
    const std::uint8_t* answer = page.answers;
    for (const PageField& field : page.fields) {
        if (!field.label.empty()) writeAnswerLine(field.label, answer, field.length);
        answer += field.length;
    }
}

void place(const KitScreen& screen) {
    pc::PlaceScreenBlock(*screen.block, screen.firstRow);
}

void placePage(const QuestionPage& page) {
    pc::PlaceScreenBlock(*page.block, page.firstRow);
}

} // namespace

void runApplicationGenerator() {
    const Kit& kit = ActiveKit();
    clearQuestionPages();
    std::memset(formFileName, 0, sizeof formFileName);
    formFile = nullptr;
    pc::SetTextMode();
    pc::ClearTextScreen();
    placePage(*kit.generalPage);
    place(kit.fileNameScreen);
    openFormFile();
    for (const std::string_view text : kit.headerTexts) pc::WriteToFile(formFile, text);
    runGeneralPage();
    runMainMenu();
}

void runGeneralPage() {
    const Kit& kit = ActiveKit();
    placePage(*kit.generalPage);
    place(kit.helpRow);
    editPageFields(*kit.generalPage);
    writePageLines(*kit.generalPage);
}

void runSection(const QuestionPage& page) {
    *page.doneFlag = 1;
    pc::WriteToFile(formFile, page.headerText);
    placePage(page);
    place(ActiveKit().helpRow);
    editPageFields(page);
    writePageLines(page);
    runMainMenu();
}

void showFinalPage() {
    const Kit& kit = ActiveKit();
    pc::SetCursorShape(pc::CursorShape::Hidden);
    for (const std::string_view text : kit.endTexts) pc::WriteToFile(formFile, text);
    place(kit.finalScreen);
    (void)pc::ReadKeyCode();
    const int saveError = saveForm();
    pc::SetTextColour(kBannerColour);
    pc::SetTextBackground(0);
    pc::ClearTextScreen();
    pc::SetCursorShape(pc::CursorShape::Normal);
    for (const std::string_view line : kit.bannerLines) {
        pc::WriteText(line);
        pc::WriteText("\r\n");
    }
    pc::WriteText("\r\n");
    if (saveError == 0) {
        pc::WriteText("Saved as ");
        pc::WriteText(savedPath[0] != 0 ? std::string_view(savedPath) : nameText());
        pc::WriteText("\r\n");
        pc::EndProcess(kExitFinished);
    }
    pc::WriteText(fileErrorLine("The application form was NOT saved as", saveError).view());
    pc::WriteText("\r\n");
    pc::EndProcess(kExitFormNotSaved);
}

} // namespace appgen
