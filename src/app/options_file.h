#pragma once
// Corvane's options file ".CorvaneOptions.txt" in the home directory: sixteen
// lines that carry the run and plot options (shell_globals.h and the engine's
// run flags) from one use of the program to the next, and the application
// font declaration built from the font options.

#include <QString>
#include <QStringList>

class QWidget;

// MyHomeDir + "/.CorvaneOptions.txt".
QString optionsFileName();

enum class OptionsRead {
    Read,       // the globals now hold the file's values
    Absent,     // missing or empty: nothing read, the globals unchanged
    Unreadable, // exists but cannot be opened; message holds "Cannot read file ..."
    Malformed   // a line lacks a field the layout needs; the globals unchanged and
                // message names the file and the line
};

// Reads the options file into the globals. A file is taken whole or not at
// all, so a malformed file leaves every option at its current value. A file
// of fewer than sixteen lines is read as far as it goes, and message then
// names the line where it ends (the main window logs it).
OptionsRead readOptionsFile(const QString &fileName, QString *message);

// Writes the sixteen lines from the globals through a checked save file, so the old
// file stays in place until the new one is complete. The error-scale bounds are
// limited first and keep the limited values. On failure returns false and puts
// the device's error text in *errorText.
bool writeOptionsFile(const QString &fileName, QString *errorText);

// Limits of the (U-Th-Sm)/He error-scale bounds: a minimum of 0 becomes 1 and one
// below 0.001 becomes 0.001; a maximum of 0 becomes 100 and one above 1000 becomes 1000.
float limitedMinHeErrorScale(float value);
float limitedMaxHeErrorScale(float value);

// The lines that report the options in the log, in their fixed order.
QStringList optionsReportLines();

// Words of the font declaration: "Normal", "Italic", "Oblique" or empty; and the
// weight word from "Thin" to "Black".
QString fontStyleWord(int style);
QString fontWeightWord(int weight);

// "font: <style> <weight> <size>pt \"<family>\";" from the four font globals.
QString applicationFontDeclaration();

// Sets the declaration as the style sheet of every widget of the program and
// repaints each.
void applyApplicationFont();
