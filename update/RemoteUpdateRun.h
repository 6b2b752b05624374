#pragma once

#include "platform/registry/Registry.h"
#include "platform/tables/DatabaseTypes.h"
#include "update/FtpSession.h"
#include "update/UpdateWindow.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tidemark::update {

// The SOCKS settings the run reads with the FTP values. No connection uses them (the FTP
// connection is always direct), but reading them keeps a bad ProxyPort stopping the run.
struct SocksInfo {
    bool authentication = false; // user name and password when true, none when false
    std::string host;
    int port = 0;
    std::string username;
};

// The script update behind the update window's "Run" button: it reads the folder and network
// settings, asks the update server for the listing line of the script table's record archive,
// and when that line differs from the one stored at the last update, downloads the three table
// archives, unpacks the table files into the data folder and stores the new line. Everything is
// reported through the window. New table files replace the old ones only when they open with the
// table password (`TablePassword` under File Locations) and hold the script table's structure,
// which the caller hands in, as this folder does not know the script table itself.
class RemoteUpdateRun final {
public:
    static constexpr const char* FileLocationsKey = "Software\\Veltrami\\File Locations";
    static constexpr const char* NetworkKey = "Software\\Veltrami\\Network";

    // `ftp` is the window's FTP client; its progress events go to IdFTP1Work. `scriptTable` is the
    // structure new table files must have.
    RemoteUpdateRun(UpdateWindow& window, FtpSession& ftp, db::TableDef scriptTable);

    // The most bytes one table file may unpack to (maxExtractedMemberSize unless changed).
    void setMemberSizeLimit(std::uint64_t limit) { memberSizeLimit_ = limit; }
    // The most bytes one archive's download may bring, whatever the server announces
    // (maxExtractedMemberSize unless changed). A download also stops past the size that the
    // listing or SIZE announced for it.
    void setDownloadSizeLimit(std::uint64_t limit) { downloadSizeLimit_ = limit; }

    // The run. An error in reading the settings or in quitting leaves it (for the application's
    // exception display) after the window's buttons and cursor have been restored.
    void JvXPButton1Click();

    // Called when the window is asked to close during the run. A wait without a limit
    // (FTPReadTimeout 0) would keep the window open for good, so it ends at once: the run stops
    // where it is, leaving the table files and FTPLastSE3 as they were. A run whose waits have a
    // limit goes on to its end. Returns whether the run's waits have no limit.
    bool endWaitWithoutLimit();

    // The FTP client's progress: moves the bar by the bytes read against TransferSize.
    void IdFTP1Work(WorkMode mode, long long count);

    // Writes a text value under a key of HKEY_LOCAL_MACHINE that must already exist; raises
    // ERegistryException("Failed to set data for '<name>'") when it cannot. Returns the value.
    static std::string WriteMachineString(const std::string& keyPath, const std::string& name,
                                          const std::string& value);

    // Set by the run before the listing and before each download: the size the server reported,
    // or -1.
    int transferSize() const { return TransferSize; }
    // The folders the last run read; empty before the first run.
    const std::string& dataFolder() const { return DataFolder; }
    const std::string& exeFolder() const { return ExeFolder; }
    const SocksInfo& socksInfo() const { return IdSocksInfo1; }

private:
    void begin();
    void readFolders(Registry& registry);
    void readNetworkSettings(Registry& registry);
    void update(Registry& registry);
    void downloadArchives(const std::string& entry);
    void download(const char* archive, std::optional<std::uint64_t> listedSize);
    void installTables(const std::string& entry);
    void checkExtractedTable(const std::string& folder) const;
    void reportFailure(const std::string& message);
    void disconnect();
    void dropAbandonedSession();
    void restoreWindow();
    void addMemoLine(const std::string& text) { window_.addMemoLine(text); }
    std::string inDataFolder(const char* name) const { return DataFolder + name; }

    UpdateWindow& window_;
    FtpSession& IdFTP1;
    SocksInfo IdSocksInfo1;
    int TransferSize = 0;
    std::string DataFolder;
    std::string ExeFolder;
    db::TableDef scriptTable_;
    std::uint64_t memberSizeLimit_;
    std::uint64_t downloadSizeLimit_;
    // With line ends converted on the way, a file's stored size says nothing of the bytes sent.
    bool asciiTransfers_ = false;
    // FTPReadTimeout of the run in progress is 0: its waits last until the server answers.
    bool waitsWithoutLimit_ = false;
};

} // namespace tidemark::update
