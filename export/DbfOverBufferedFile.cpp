#include "export/DbfOverBufferedFile.h"

#include <cstdio>

namespace tidemark::exporting {

namespace {

// The library's hooks carry no data of their own: the file being created is found through this
// while DBFCreateLL opens it; afterwards the library holds the handle FOpen returned.
thread_local BufferedFile* creating = nullptr;

BufferedFile* bufferedFile(SAFile file) {
    return reinterpret_cast<BufferedFile*>(file);
}

SAHooks bufferedHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = [](const char*, const char* access) -> SAFile {
        // Only the table itself is opened: the language driver needs no code page file.
        if (creating == nullptr)
            return nullptr;
        if (access[0] == 'w')
            creating->truncate();
        creating->seek(0, SEEK_SET);
        return reinterpret_cast<SAFile>(creating);
    };
    hooks.FRead = [](void* buffer, SAOffset size, SAOffset count, SAFile file) -> SAOffset {
        return size == 0 ? 0 : bufferedFile(file)->read(buffer, size * count) / size;
    };
    hooks.FWrite = [](void* buffer, SAOffset size, SAOffset count, SAFile file) -> SAOffset {
        return size == 0 ? 0 : bufferedFile(file)->write(buffer, size * count) / size;
    };
    hooks.FSeek = [](SAFile file, SAOffset offset, int whence) -> SAOffset {
        return bufferedFile(file)->seek(static_cast<long long>(offset), whence) ? 0 : 1;
    };
    hooks.FTell = [](SAFile file) -> SAOffset {
        return static_cast<SAOffset>(bufferedFile(file)->tell());
    };
    hooks.FFlush = [](SAFile) { return 0; };
    hooks.FClose = [](SAFile) { return 0; };
    hooks.Remove = [](const char*) { return 0; };
    hooks.Error = [](const char*) {};
    return hooks;
}

} // namespace

DBFHandle createDbfOver(BufferedFile& file, const char* codePage) {
    SAHooks hooks = bufferedHooks();
    creating = &file;
    DBFHandle handle = DBFCreateLL("table.dbf", codePage, &hooks);
    creating = nullptr;
    return handle;
}

} // namespace tidemark::exporting
