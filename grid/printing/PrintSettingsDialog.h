#pragma once

#include "grid/PrintSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tidemark {

// The print settings of the results grid, one page each for borders, general settings, fonts,
// date and time, title, pages, margins, spacing and orientation, lengths in inches. "&Save
// settings" and "&Load settings" write and read them in section "PRINTSETTINGS" of an INI file
// the user picks. The dialog works on a copy: only OK hands it back, so Cancel leaves the grid's
// settings as they were.
class PrintSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PrintSettingsDialog(const PrintSettings& settings, QWidget* parent = nullptr);

    // The settings as the dialog's pages show them now.
    PrintSettings settings() const;
    void showSettings(const PrintSettings& settings);

    // Runs the dialog on `settings`; they change only when the user confirms.
    static bool edit(PrintSettings& settings, QWidget* parent);

    QTabWidget* pages() const { return pages_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* loadButton() const { return load_; }

    // Inches as shown for a length in tenths of a millimetre, and back.
    static double inchesOf(int tenths);
    static int tenthsOf(double inches);

private slots:
    void saveToFile();
    void loadFromFile();

private:
    struct FontEditor {
        QFontComboBox* family;
        QDoubleSpinBox* size;
        QCheckBox* bold;
        QCheckBox* italic;
    };

    QWidget* bordersPage();
    QWidget* generalPage();
    QWidget* fontsPage();
    QWidget* dateTimePage();
    QWidget* titlePage();
    QWidget* pagesPage();
    QWidget* marginsPage();
    QWidget* spacingPage();
    QWidget* orientationPage();
    QComboBox* positionBox();
    QDoubleSpinBox* lengthBox();
    FontEditor fontEditor();
    static void showFont(const FontEditor& editor, const PrintFont& font);
    static PrintFont fontOf(const FontEditor& editor);

    // Settings the pages do not show stay as they came in.
    PrintSettings base_;
    QTabWidget* pages_;
    QPushButton* save_;
    QPushButton* load_;
    QRadioButton* bordersNone_;
    QRadioButton* bordersSingle_;
    QRadioButton* bordersDouble_;
    QComboBox* borderStyle_;
    QCheckBox* centered_;
    QCheckBox* repeatHeader_;
    QCheckBox* autoSize_;
    QComboBox* fitToPage_;
    QLineEdit* jobName_;
    FontEditor cellFont_;
    FontEditor headerFont_;
    FontEditor titleFont_;
    FontEditor footerFont_;
    QComboBox* datePosition_;
    QLineEdit* dateFormat_;
    QComboBox* timePosition_;
    QLineEdit* timeFormat_;
    QComboBox* titlePosition_;
    QPlainTextEdit* title_;
    QComboBox* pageNumberPosition_;
    QLineEdit* pageSeparator_;
    QLineEdit* pagePrefix_;
    QLineEdit* pageSuffix_;
    QDoubleSpinBox* topMargin_;
    QDoubleSpinBox* bottomMargin_;
    QDoubleSpinBox* leftMargin_;
    QDoubleSpinBox* rightMargin_;
    QDoubleSpinBox* titleSpacing_;
    QDoubleSpinBox* columnSpacing_;
    QDoubleSpinBox* rowSpacing_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};

} // namespace tidemark
