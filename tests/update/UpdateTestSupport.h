#pragma once

#include "tests/support/TestPaths.h"
#include "update/UpdateWindow.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Helpers shared by the script update tests: a window that records, a hive with the update's
// settings, and ZIP archives of table files.
namespace tidemark::test {

// Records what the run does to its window: the memo as the user would read it, every progress
// position, the state of the buttons and the cursor, and the warnings shown.
class RecordingWindow final : public update::UpdateWindow {
public:
    void setBusyCursor(bool busy) override { busy_ = busy; }
    void setRunEnabled(bool enabled) override { runEnabled_ = enabled; }
    void setCloseEnabled(bool enabled) override { closeEnabled_ = enabled; }
    void clearMemo() override { memo_.clear(); }
    void addMemoLine(const std::string& text) override;
    void setProgress(int position) override { progress_.push_back(position); }
    void showWarning(const std::string& text) override { warnings_.push_back(text); }

    // Called after each text is added, while the run goes on.
    std::function<void(const std::string&)> onMemoLine;

    const std::vector<std::string>& memo() const { return memo_; }
    const std::vector<int>& progress() const { return progress_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool busy() const { return busy_; }
    bool runEnabled() const { return runEnabled_; }
    bool closeEnabled() const { return closeEnabled_; }

private:
    std::vector<std::string> memo_;
    std::vector<int> progress_;
    std::vector<std::string> warnings_;
    bool busy_ = false;
    bool runEnabled_ = true;
    bool closeEnabled_ = true;
};

// The table password of the update tests' installation (TablePassword).
inline const std::string updateTablePassword = "table secret";

// A machine hive in a temporary folder, installed through TIDEMARK_HKLM for the object's life,
// holding the File Locations and Network keys of a finished installation.
class UpdateHive final {
public:
    // The FTP values point at 127.0.0.1:`ftpPort` with the account "update"/"secret", the
    // server folder "scripts" and a read timeout of 2000 ms.
    UpdateHive(const std::filesystem::path& dataFolder, const std::filesystem::path& exeFolder,
               int ftpPort);
    ~UpdateHive();
    UpdateHive(const UpdateHive&) = delete;
    UpdateHive& operator=(const UpdateHive&) = delete;

    void setNetworkValue(const std::string& name, const std::string& text);
    // A REG_DWORD in place of a text value.
    void setNetworkDword(const std::string& name, unsigned value);
    void removeNetworkValue(const std::string& name);
    void removeNetworkKey();
    std::optional<std::string> networkValue(const std::string& name) const;

    const std::filesystem::path& path() const { return path_; }

private:
    TempDir folder_;
    std::filesystem::path path_;
    std::optional<std::string> previousHklm_;
};

// A ZIP archive at `path` that holds `bytes` as the member `member`, deflated.
void writeZip(const std::filesystem::path& path, const std::string& member,
              const std::string& bytes);
// The same archive with one byte of the member's data changed, so its checksum fails.
void writeZipWithBadChecksum(const std::filesystem::path& path, const std::string& member,
                             const std::string& bytes);
// The same archive with its member marked as stored by a method no extractor handles.
void writeZipWithUnknownMethod(const std::filesystem::path& path, const std::string& member,
                               const std::string& bytes);

// The names and contents of a real script table's three files, enciphered with
// updateTablePassword, whose one engine is named "Version <version>"; the same bytes for the same
// version throughout a test program.
std::map<std::string, std::string> tableFilesOfVersion(const std::string& version);
// The three files of a table made in `folder` by `make`, by name.
std::map<std::string, std::string>
tableFilesMadeBy(const std::function<void(const std::filesystem::path& folder)>& make);
// Puts the three archives of those files into `folder`.
void writeTableArchives(const std::filesystem::path& folder,
                        const std::map<std::string, std::string>& files);
// The listing line a Unix-style server sends for an SE3DAT.ZIP of `size` bytes.
std::string se3DatListingEntry(std::size_t size);

} // namespace tidemark::test
