#include "tests/mainwindow/MainWindowFixtures.h"

#include "engine/script/ScriptTable.h"
#include "mainwindow/TidemarkUnit.h"
#include "tests/update/UpdateTestSupport.h"
#include "tools/demoengine/DemoSetup.h"

namespace tidemark::test {

Installation::Installation(HiveOptions options) : options_(std::move(options)) {
    std::filesystem::create_directories(data());
    demo::DemoHiveValues values;
    values.dataFolder = data().string() + "/";
    values.exeFolder = root().string() + "/";
    values.tablePassword = options_.tablePassword;
    values.readTimeoutMs = options_.readTimeoutMs;
    values.retryTimes = options_.retryTimes;
    std::string text = demo::demoHiveText(values);
    if (options_.ftpPort != 0) {
        const std::string ftp = "\"FTPTDUserName\"=\"update\"\n\"FTPTDPassword\"=\"secret\"\n"
                                "\"FTPHost\"=\"127.0.0.1\"\n\"FTPPort\"=\"" +
                                std::to_string(options_.ftpPort) +
                                "\"\n\"FTPRecvBuff\"=\"8192\"\n\"FTPSendBuff\"=\"8192\"\n"
                                "\"FTPTrsfrType\"=\"1\"\n\"FTPReadTimeout\"=\"3000\"\n"
                                "\"FTPHostPath\"=\"scripts\"\n\"FTPLastSE3\"=\"\"\n";
        const std::string header = "[Software\\Veltrami\\Network]\n";
        text.insert(text.find(header) + header.size(), ftp);
    }
    writeFile(hivePath(), text);
    hive_ = std::make_unique<ScopedHive>(hivePath().string());
}

void Installation::buildDemoTable(const std::string& baseUrl) const {
    demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                               sourceDir() / "tools/demo/se3-demo.json", baseUrl, data(),
                               options_.tablePassword);
}

void Installation::writeEngines(const std::vector<Engine>& engines) const {
    std::vector<TestRecord> records;
    for (const Engine& engine : engines)
        records.push_back({{"Name", engine.name},
                           {"Country", engine.country},
                           {"HomePage", engine.homePage},
                           {"Notes", engine.notes}});
    writeTable(data(), script_table::definition(), records, options_.tablePassword);
}

void writeScriptArchives(const std::filesystem::path& tableFolder,
                         const std::filesystem::path& archiveFolder) {
    std::filesystem::create_directories(archiveFolder);
    for (const char* extension : {"DAT", "IDX", "BLB"}) {
        const std::string member = std::string("SE3.") + extension;
        writeZip(archiveFolder / (std::string("SE3") + extension + ".ZIP"), member,
                 readFile(tableFolder / member));
    }
}

std::unique_ptr<TTidemarkForm> showMainWindow() {
    auto form = std::make_unique<TTidemarkForm>(QDir::currentPath().toStdString());
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

} // namespace tidemark::test
