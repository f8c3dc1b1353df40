// The editor's host wrapper: which way a panel change leaves (to the
// instrument through the page, or straight into the model), ownership of model
// and panel, the routing between them, and the Qt back-ends it makes.
#include "addons/effects/toolkit/ZVornWrapper.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEffect.h"
#include "addons/effects/toolkit/ZHostTimeInfo.h"
#include "addons/effects/toolkit/ZOldGuiEditor.h"
#include "addons/effects/toolkit/ZVornBitmapImp.h"
#include "addons/effects/toolkit/ZVornCanvasImp.h"
#include "addons/effects/toolkit/ZVornMatrixMenuImp.h"
#include "addons/effects/toolkit/ZVornParameterStorage.h"
#include "addons/effects/toolkit/ZVornTextEditImp.h"
#include "addons/effects/toolkit/tests/PanelTestDoubles.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using VornWrapperLog = std::vector<std::string>;

// Like the wah: effect 0..7 on page parameters 0..7, 8 on 10, 9 nowhere.
const ZIndexPair kVornWrapperIndexMap[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},  {4, 4}, {5, 5},
                                           {6, 6}, {7, 7}, {8, 10}, {9, -1}, {-2, 0}};

// Stands in for the instrument. It keeps each (index, value) pair in arrival order, so a test can
// check what was sent and also that nothing was.
class VornRecordingPage : public ZVornWrapperPage {
public:
    void sendParameter(SINT32 index, SINT32 value) override { sent.emplace_back(index, value); }
    std::vector<std::pair<SINT32, SINT32>> sent;
};

// A model that logs its own close and destruction. Model and panel write to one shared log, so
// their order across objects can be compared. The log is held by reference and must outlive the
// model.
class VornCountingEffect : public ZEffect {
public:
    VornCountingEffect(ZEffectWrapper* wrapper, VornWrapperLog& log, std::string name)
        : ZEffect(wrapper), m_log(log), m_name(std::move(name)) {}
    ~VornCountingEffect() override { m_log.push_back(m_name + " deleted"); }
    // Logs first and then runs the base close, so the real teardown, including the deletion of the
    // storage, still takes place.
    void close() override {
        m_log.push_back(m_name + " closed");
        ZEffect::close();
    }

private:
    VornWrapperLog& m_log;
    std::string m_name;
};

// The panel's counterpart, writing to the same kind of log.
class VornCountingPanel : public ZGuiEditor {
public:
    VornCountingPanel(ZEditorWrapper* wrapper, VornWrapperLog& log, std::string name)
        : ZGuiEditor(wrapper), m_log(log), m_name(std::move(name)) {}
    ~VornCountingPanel() override { m_log.push_back(m_name + " deleted"); }
    void close() override {
        m_log.push_back(m_name + " closed");
        ZGuiEditor::close();
    }
    // Keeping the rate lets a test see that a sample rate notification from the model really
    // arrived here.
    void setSampleRate(double rate) override { sampleRate = rate; }

    double sampleRate = 0.0;

private:
    VornWrapperLog& m_log;
    std::string m_name;
};

// Ten parameters on a linear 0..10 range; the storage is handed to the model.
ZVornParameterStorage* vornMakeStorage(ZEffect& effect, const ZImagePair* images = nullptr) {
    // Static, so one set of rows and values serves each call and the pointers taken into them hold
    // for the whole run.
    static const std::vector<ZParameterDescriptor> rows(
        10, ZParameterDescriptor{kParameterContinuous, 0.0f, 10.0f, 0.0f, "P", nullptr,
                                 &kStandardValueCurves[kCurveLinear5_1], nullptr, 0});
    static const std::vector<float> plain(10, 0.0f);
    static const ZProgramDescriptor program{"Init", plain.data()};
    // No test deletes this storage. The effect takes it over in attachStorage() and its close()
    // deletes it, so callers may use the returned pointer only while the model is open.
    auto* storage = new ZVornParameterStorage();
    storage->setIndexMap(kVornWrapperIndexMap);
    storage->setImageTable(images);
    effect.attachStorage(storage, rows.data(), &program, 1, 10);
    return storage;
}

class ZVornWrapperTest : public ::testing::Test {
protected:
    // The page's order: model, storage, panel.
    void build() {
        // The wrapper owns the model from setEffect() on. setStorage() comes after it because
        // replacing a model drops the wrapper's storage pointer.
        effect = new VornCountingEffect(&wrapper, log, "model");
        storage = vornMakeStorage(*effect);
        wrapper.setEffect(effect);
        wrapper.setStorage(storage);
    }

    // The log and the page are declared before the wrapper. Members are destroyed in reverse
    // order, so the wrapper goes first and its model and panel can still write to the log while
    // they are torn down.
    VornWrapperLog log;
    VornRecordingPage page;
    ZVornWrapper wrapper{&page};
    VornCountingEffect* effect = nullptr;
    ZVornParameterStorage* storage = nullptr;
};

} // namespace

TEST_F(ZVornWrapperTest, AMappedParameterGoesToTheInstrumentAndLeavesTheModel) {
    build();
    const float before = storage->getValue(8);
    wrapper.changeParameter(8, 0.37f); // plain 3.7
    ASSERT_EQ(page.sent.size(), 1u);
    EXPECT_EQ(page.sent[0], std::make_pair(SINT32{10}, SINT32{3})); // truncated toward zero
    // Neither the storage nor the effect's own value array takes the change: a mapped parameter
    // only goes out to the page.
    EXPECT_EQ(storage->getValue(8), before);
    EXPECT_EQ(effect->parameterValues()[8], before);

    // The top of the range must arrive whole: 1.0 gives plain 10, not 9.
    wrapper.changeParameter(0, 1.0f);
    ASSERT_EQ(page.sent.size(), 2u);
    EXPECT_EQ(page.sent[1], std::make_pair(SINT32{0}, SINT32{10}));
}

TEST_F(ZVornWrapperTest, AnUnmappedParameterGoesStraightIntoTheModel) {
    build();
    // The map gives parameter 9 the page index -1, so there is nowhere to send it. The normalised
    // 0.5 is stored as it is, and the effect's array shows the same value.
    wrapper.changeParameter(9, 0.5f);
    EXPECT_TRUE(page.sent.empty());
    EXPECT_FLOAT_EQ(storage->getValue(9), 0.5f);
    EXPECT_FLOAT_EQ(effect->parameterValues()[9], 0.5f);
}

TEST_F(ZVornWrapperTest, WithoutAStorageAChangeGoesNowhere) {
    effect = new VornCountingEffect(&wrapper, log, "model");
    storage = vornMakeStorage(*effect);
    // setStorage() is left out on purpose. The model has its storage, but the wrapper does not
    // look it up there, so both the local parameter 9 and the mapped parameter 8 are dropped.
    wrapper.setEffect(effect);
    wrapper.changeParameter(9, 0.5f);
    wrapper.changeParameter(8, 0.5f);
    EXPECT_TRUE(page.sent.empty());
    EXPECT_FLOAT_EQ(storage->getValue(9), 0.0f);
}

TEST_F(ZVornWrapperTest, SettingTheCurrentModelAgainDoesNotCloseIt) {
    build();
    // The same pointer has to be recognised before anything is closed, or the wrapper would delete
    // the model it is about to keep.
    wrapper.setEffect(effect);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(wrapper.getEffect(), effect);
}

TEST_F(ZVornWrapperTest, ReplacingTheModelClosesAndDeletesTheOldOneAndForgetsItsStorage) {
    build();
    auto* second = new VornCountingEffect(&wrapper, log, "second");
    wrapper.setEffect(second);
    EXPECT_EQ(log, (VornWrapperLog{"model closed", "model deleted"}));
    EXPECT_EQ(wrapper.getEffect(), second);
    // The old model's close deleted the storage: nothing may reach it now.
    EXPECT_EQ(wrapper.getStorage(), nullptr);
    // Parameter 8 is mapped, so with a stale storage pointer this call would read freed memory.
    // With a null pointer it sends nothing.
    wrapper.changeParameter(8, 0.5f);
    EXPECT_TRUE(page.sent.empty());
}

TEST_F(ZVornWrapperTest, ReplacingThePanelClosesAndDeletesTheOldOne) {
    auto* first = new VornCountingPanel(&wrapper, log, "panel");
    wrapper.setEditor(first);
    // Setting the same panel twice must leave it open, as with the model.
    wrapper.setEditor(first);
    EXPECT_TRUE(log.empty());
    // Null removes the panel. From here on the first pointer is dangling and only the log may be
    // checked.
    wrapper.setEditor(nullptr);
    EXPECT_EQ(log, (VornWrapperLog{"panel closed", "panel deleted"}));
    EXPECT_EQ(wrapper.getEditor(), nullptr);
}

TEST_F(ZVornWrapperTest, DestructionClosesThePanelBeforeTheModelAndNeverDeletesTheStorageItself) {
    VornWrapperLog order;
    {
        // The wrapper lives in an inner block so that its destructor runs before the check, while
        // the log stays outside to survive it. With the panel gone first, the model it reaches
        // through the wrapper still exists while it closes.
        ZVornWrapper owner(&page);
        auto* model = new VornCountingEffect(&owner, order, "model");
        ZVornParameterStorage* owned = vornMakeStorage(*model);
        owner.setEffect(model);
        owner.setStorage(owned);
        owner.setEditor(new VornCountingPanel(&owner, order, "panel"));
    }
    // The storage went with the model's close (a second delete would be caught by the sanitizer).
    EXPECT_EQ(order, (VornWrapperLog{"panel closed", "panel deleted", "model closed", "model deleted"}));
}

TEST(ZVornWrapperAloneTest, WithNeitherModelNorPanelEverythingAnswersNo) {
    VornRecordingPage page;
    {
        // Each call below lacks the object that would answer it. Queries return false, the bitmap
        // is null, and the calls without a result just return. The block's end also runs the
        // destructor with nothing to delete.
        ZVornWrapper wrapper(&page);
        EXPECT_FALSE(wrapper.notifyEditor(2, nullptr));
        EXPECT_FALSE(wrapper.queryEditor(kEditorQuerySelf, nullptr));
        EXPECT_FALSE(wrapper.effectRequest(1, nullptr));
        void* out = nullptr;
        EXPECT_FALSE(wrapper.getEffectProperty(2, &out));
        EXPECT_EQ(wrapper.createBitmapImp(500), nullptr);
        wrapper.changeParameter(0, 0.5f);
        wrapper.rangeChanged(3);
        wrapper.sizeChanged(10, 10);
        wrapper.hostRequest(1, nullptr);
        wrapper.extensionA();
        wrapper.extensionB();
    }
    EXPECT_TRUE(page.sent.empty());
}

TEST_F(ZVornWrapperTest, RoutesModelNotificationsToThePanelAndPanelRequestsToTheModel) {
    build();
    auto* panel = new VornCountingPanel(&wrapper, log, "panel");
    wrapper.setEditor(panel);

    double rate = 32000.0;
    // The rate travels by address from the model through the wrapper and ends in the panel's
    // setSampleRate().
    EXPECT_TRUE(effect->notifyEditor(kEffectNotifySampleRate, &rate));
    EXPECT_EQ(panel->sampleRate, 32000.0);
    ZGuiEditor* answered = nullptr;
    // The self query answers by writing the panel's pointer into the caller's variable.
    EXPECT_TRUE(wrapper.queryEditor(kEditorQuerySelf, &answered));
    EXPECT_EQ(answered, panel);

    void* seen = nullptr;
    // The other direction: the panel asks the wrapper, which passes the question to the model, and
    // the model hands back its storage.
    EXPECT_TRUE(panel->getEffectProperty(kEffectPropertyStorage, &seen));
    EXPECT_EQ(seen, storage);
    EXPECT_FALSE(panel->effectRequest(1, nullptr)); // the base model declines every request
}

TEST_F(ZVornWrapperTest, HostInfoIsClearedButForTheFinalFlags) {
    ZHostTimeInfo info;
    // The fill pattern makes a field that getHostInfo() leaves unwritten show up in the memcmp. No
    // model is set yet, so the wrapper has to answer alone.
    std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
    wrapper.getHostInfo(&info);
    ZHostTimeInfo expected{};
    expected.flags = 2;
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);

    // Through the model, as its cores ask for it.
    build();
    // The struct already holds the expected bytes from the first call. Refilling it proves that
    // this call writes them too.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    ASSERT_TRUE(effect->getProperty(kEffectPropertyHostInfo, &info));
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);
}

TEST_F(ZVornWrapperTest, MakesQtBackEndsAndABitmapOnlyForANumberWithAPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Width and height differ, so swapped dimensions would be noticed.
    QImage image(31, 17, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The image table stores only the pointer to these bytes, so the array must stay alive as long
    // as the table is used.
    const QByteArray path = dir.filePath(QStringLiteral("back.png")).toUtf8();
    ASSERT_TRUE(image.save(QString::fromUtf8(path)));
    const ZImagePair images[] = {{500, path.constData()}, {150, "/nonexistent/knob.png"}, {0, nullptr}};

    effect = new VornCountingEffect(&wrapper, log, "model");
    storage = vornMakeStorage(*effect, images);
    wrapper.setEffect(effect);
    wrapper.setStorage(storage);

    // The caller owns each back-end the wrapper makes, hence the unique_ptr.
    std::unique_ptr<ZBitmapImp> back(wrapper.createBitmapImp(500));
    ASSERT_NE(dynamic_cast<ZVornBitmapImp*>(back.get()), nullptr);
    EXPECT_EQ(back->getId(), 500);
    EXPECT_EQ(back->getWidth(), 31);
    EXPECT_EQ(back->getHeight(), 17);
    // A path that does not load still gives a back-end, of size 0 x 0.
    std::unique_ptr<ZBitmapImp> knob(wrapper.createBitmapImp(150));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getWidth(), 0);
    // An id with no row in the table gives null, unlike id 150 above, which has a row but no
    // readable file.
    EXPECT_EQ(wrapper.createBitmapImp(777), nullptr);

    std::unique_ptr<ZMatrixMenuImp> menu(wrapper.createMatrixMenuImp());
    EXPECT_NE(dynamic_cast<ZVornMatrixMenuImp*>(menu.get()), nullptr);
    std::unique_ptr<ZTextEditImp> edit(wrapper.createTextEditImp());
    EXPECT_NE(dynamic_cast<ZVornTextEditImp*>(edit.get()), nullptr);
}

namespace {

class VornBackgroundPanel : public ZOldGuiEditor {
public:
    using ZOldGuiEditor::ZOldGuiEditor;
    // The wrapper closes a panel before deleting it, so this close() comes second and has to find
    // nothing left to do.
    ~VornBackgroundPanel() override { close(); }
    // Runs during open(). The panel takes its size from this background, image 500 in the
    // storage's table.
    void createContents() override { createBackground(500); }
};

} // namespace

TEST_F(ZVornWrapperTest, APanelDrawsItsBackgroundImageOntoThePagesCanvas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    // One odd pixel in the last column and row shows that the image is drawn unscaled and
    // complete.
    image.setPixel(39, 19, qRgb(255, 255, 0));
    const QByteArray path = dir.filePath(QStringLiteral("back.png")).toUtf8();
    ASSERT_TRUE(image.save(QString::fromUtf8(path)));
    const ZImagePair images[] = {{500, path.constData()}, {0, nullptr}};

    effect = new VornCountingEffect(&wrapper, log, "model");
    storage = vornMakeStorage(*effect, images);
    wrapper.setEffect(effect);
    wrapper.setStorage(storage);
    auto* panel = new VornBackgroundPanel(&wrapper);
    wrapper.setEditor(panel);
    // The panel must be set in the wrapper and the storage known before open(), which needs both
    // to find image 500.
    panel->open(ZPoint{0, 0});
    SINT32 width = 0;
    SINT32 height = 0;
    panel->getSize(width, height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);

    // The canvas is 10 pixels wider and higher than the panel, so (45, 25) lies outside the image
    // and has to stay transparent.
    ZVornOnscreenCanvasImp screen(ZRect{0, 0, 50, 30});
    ZOnscreenCanvas canvas(&screen);
    panel->drawAll(canvas, 0);
    const QImage shown = screen.getPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(20, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(39, 19), qRgb(255, 255, 0));
    EXPECT_EQ(qAlpha(shown.pixel(45, 25)), 0);
}
