#pragma once
// The glow around the pages' Start, OK and Store buttons: the enter image,
// nine copies of it at falling opacities, and the 20-step cycle the pages'
// timers walk. Each add-on that uses it lists the image in its own manifest.
#include <QImage>
#include <QPixmap>
#include <QString>

#include <array>

class EnterGlow_tollan {
public:
    static constexpr int kFades = 9;
    static constexpr int kSteps = 20;
    static constexpr int kEmptyStep = 10;

    // Grey level of fade k (1 to 9): 256 k / 11.
    static constexpr int fadeLevel(int k) { return 256 * k / 11; }

    EnterGlow_tollan() : m_image(QStringLiteral(":/img/nbqe_bak_enter.png")) {
        const QImage source = m_image.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int k = 1; k <= kFades; ++k) {
            QImage faded = source;
            const int level = fadeLevel(k);
            for (int y = 0; y < faded.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
                for (int x = 0; x < faded.width(); ++x)
                    line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * level / 255);
            }
            m_fades[k - 1] = QPixmap::fromImage(faded);
        }
    }

    // The next step of the cycle, wrapping from 20 to 0.
    static int advance(int step) { return step + 1 >= kSteps ? 0 : step + 1; }

    // What the glow frame shows at a step: the full image at 0, fading out over
    // 1 to 9, nothing at 10, coming back over 11 to 19.
    QPixmap at(int step) const {
        if (step <= 0 || step >= kSteps) return m_image;
        if (step < kEmptyStep) return m_fades[kFades - step];
        if (step == kEmptyStep) return QPixmap();
        return m_fades[step - kEmptyStep - 1];
    }

    const QPixmap& image() const { return m_image; }
    const QPixmap& fade(int index) const { return m_fades[index]; }

private:
    QPixmap m_image;
    std::array<QPixmap, kFades> m_fades;
};
