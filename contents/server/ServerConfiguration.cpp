// Configuration files and the favourites file: the model written back to the files
// (every client is told), the files read into the model.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <utility>

namespace ContSrv_tollan {

using EvtSrv_tollan::MemoryHolder;

// Copies the type's list out of the model, hands it to a Configuration_tollan opened for writing,
// then sends the type to the clients. The lock, when taken, is the first local and so is let go
// last: it covers the reading, the writing and the sending.
void Server::overwriteConfiguration(_ContType type, bool takeLock) {
    // The worker asks for the lock: it also keeps handlers from changing the model
    // while the list is read.
    upkeep::ManagerLockGuard lock(getEventPortManager(), takeLock);
    ContentInfoList list;
    // A type without a list ends here, before the file is opened for writing, so the existing file
    // stays as it is and no event goes out.
    if (getContentInfoList(type, list) != ContSrvResult_Success) return;
    std::string path = getWorkFolder() + getConfigurationName(type);
    {
        // The list is moved in and must not be used below. The inner block ends the
        // configuration's life before the event is sent, so a client that reads the file on the
        // event does not meet one still open here.
        Configuration_tollan configuration(path.c_str(), OpenMode_Write, std::move(list));
        configuration.setContentInfo(nullptr);
    }
    MemoryHolder payload(4);
    EvtSrv_tollan::Convertor::encode(payload, static_cast<UINT32>(type));
    // EvtPortIndex_Max as the port addresses every client; the payload is the type as one word.
    sendEvent(static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max), EvtTyp_UpdateContents, payload);
}

void Server::overwriteConfig(char const*, MemoryHolder* request, MemoryHolder*) {
    UINT32 type = 0;
    upkeep::FieldReader in(request);
    if (!in.word(type)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::overwriteConfig:: request without a content type.\n");
        return;
    }
    overwriteConfiguration(static_cast<_ContType>(type), false);
}

namespace {
// Waveforms last: the voices that play them are entered first.
constexpr _ContType reloadOrder[] = {ContType_Multi,    ContType_Master,  ContType_Performance, ContType_Voice,
                                     ContType_Arpeggio, ContType_Pattern, ContType_Song,        ContType_Waveform};
// Just the count is checked. That no type stands in the list twice has to be kept by hand.
static_assert(sizeof reloadOrder / sizeof reloadOrder[0] == 8, "every user type once");
} // namespace

// Two passes: the model is cleared of the eight types before the first file is read, so no new
// record is entered beside old ones of another type. The favourites follow separately because
// their flags belong to the preset voices, which the loops don't touch.
void Server::reloadAllConfiguration() {
    for (_ContType type : reloadOrder)
        Interface::removeContent(type, ModelPartId_Void);
    for (_ContType type : reloadOrder)
        reloadConfiguration(type, getWorkFolder() + getConfigurationName(type));
    reloadFavoriteFile();
}

// Adds to what the model holds, so callers clear the type first. A file that can't be opened or
// has no list adds nothing. The first refused record ends the reading; the records before it stay
// entered.
void Server::reloadConfiguration(_ContType type, std::string const& path) {
    Configuration_tollan configuration(path.c_str(), OpenMode_Read);
    ContentInfoList* list = nullptr;
    if (!configuration.isOpen() || configuration.getContentInfo(list) != ContSrvResult_Success || !list) return;
    for (_ContentInfo& record : *list) {
        _ContSrvResult result = ContSrvResult_Success;
        if (addContentInformation(type, record, result) == ModelPartId_Void) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Server::reloadConfiguration:: record not entered; stop. / [%s] number [%u] "
                              "result [%u]\n",
                              path.c_str(), record.contentNumber, result);
            return;
        }
    }
}

// An existing file decides what the model holds. Without one, the type is emptied and a new file
// is written from the model. overwriteConfiguration builds its own path from the work folder, so
// path has to name that same file.
void Server::checkConfiguration(_ContType type, std::string const& path) {
    Interface::removeContent(type, ModelPartId_Void);
    if (File::exists(path.c_str())) {
        reloadConfiguration(type, path);
        return;
    }
    removeContentAll(type, false);
    overwriteConfiguration(type, false);
}

// Writes one byte per preset voice in table order, with no header: the byte's offset is the
// voice's index, which is how reloadFavoriteFile finds it again.
void Server::overwriteFavoriteFile() {
    if (!model) return;
    std::string path = getWorkFolder() + DataFileName_Favorite;
    DataFile file(path.c_str(), OpenMode_Write);
    std::unique_ptr<Data> data = file.openData();
    if (!data) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::overwriteFavoriteFile:: can't open [%s]. / result [%u]\n", path.c_str(),
                          file.getResult());
        return;
    }
    PresetContentsTable& voices = model->presetVoices;
    for (UINT32 i = 0; i < voices.getElementSum(); ++i) {
        _PresetContentInfo record{};
        voices.get(record, i, false);
        // The low byte is kept: a flag of 1 is written as 1, one of 0x101 also as 1.
        UINT8 flag = static_cast<UINT8>(record.favoriteFlag & 0xFF);
        data->write(&flag, 1);
    }
    _ContSrvResult r = file.closeData(std::move(data));
    if (r != ContSrvResult_Success) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::overwriteFavoriteFile:: can't write [%s]. / result [%u]\n", path.c_str(), r);
    }
}

void Server::overwriteFavoriteFile(char const*, MemoryHolder*, MemoryHolder*) {
    overwriteFavoriteFile();
}

// Gives every preset voice a flag, from the file as far as it reaches and 0 after that. With five
// voices and the bytes 1, 0, 1 the flags become 1, 0, 1, 0, 0; a missing file clears all five.
void Server::reloadFavoriteFile() {
    if (!model) return;
    PresetContentsTable& voices = model->presetVoices;
    UINT32 const count = voices.getElementSum();
    // The record is read before it is set, so that its other fields survive the change of the
    // flag.
    auto setFlag = [&](UINT32 index, UINT32 flag) {
        _PresetContentInfo record{};
        voices.get(record, index, false);
        record.favoriteFlag = static_cast<SINT32>(flag);
        voices.set(record, index, false);
    };
    UINT32 n = 0;
    std::string path = getWorkFolder() + DataFileName_Favorite;
    DataFile file(path.c_str(), OpenMode_Read);
    if (file.isOpen()) {
        if (std::unique_ptr<Data> data = file.openData()) {
            // The smaller of the two sizes bounds both sides: a longer file does not reach past
            // the table, a shorter one is not read past its end.
            n = std::min(data->getSize(), count);
            UINT8 const* bytes = data->getPointer();
            for (UINT32 i = 0; i < n; ++i)
                setFlag(i, bytes[i]);
            file.closeData(std::move(data));
        }
    }
    for (UINT32 i = n; i < count; ++i)
        setFlag(i, 0);
}

} // namespace ContSrv_tollan
