// character_png_check FILE...: the default character (the smiley) shows its face upright on the cube's
// front: its two eyes side by side, the mouth below between them. Exit 0 when some picture shows it
// upright and none shows it turned; 1 otherwise. (A picture taken mid-blink may decide nothing.)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <stb_image.h>

namespace {

enum class Face { Upright, Turned, Unknown };

struct Blob {
    int count = 0;
    double x = 0, y = 0;
    bool edge = false;  // touches the face's border: the cube's outline, not a mark
};

Face Classify(const char* file) {
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(file, &w, &h, &n, 4);
    if (!img) {
        std::printf("%s: cannot read\n", file);
        return Face::Unknown;
    }
    auto at = [&](int x, int y) { return img + (static_cast<std::size_t>(y) * w + x) * 4; };
    // The face's yellow, lit: strong red and green, little blue.
    auto yellow = [](const unsigned char* p) { return p[0] > 170 && p[1] > 130 && p[2] < 130 && p[0] - p[2] > 90; };
    auto dark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 250; };
    // The character stands in the middle of the screen, a little below the centre.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = h * 45 / 100; y < h * 75 / 100; ++y)
        for (int x = w * 40 / 100; x < w * 60 / 100; ++x)
            if (yellow(at(x, y))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Face face = Face::Unknown;
    if (x1 - x0 >= 16 && y1 - y0 >= 16) {
        // The dark marks on the face, as 4-connected blobs.
        const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
        std::vector<int> label(static_cast<std::size_t>(bw * bh), -1);
        std::vector<Blob> blobs;
        std::vector<int> stack;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                if (label[y * bw + x] >= 0 || !dark(at(x0 + x, y0 + y))) continue;
                Blob b;
                bool edge = false;
                const int id = static_cast<int>(blobs.size());
                stack.assign(1, y * bw + x);
                label[y * bw + x] = id;
                while (!stack.empty()) {
                    const int i = stack.back();
                    stack.pop_back();
                    const int px = i % bw, py = i / bw;
                    b.count += 1, b.x += px, b.y += py;
                    edge = edge || px == 0 || py == 0 || px == bw - 1 || py == bh - 1;
                    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                    for (const auto& q : next) {
                        if (q[0] < 0 || q[1] < 0 || q[0] >= bw || q[1] >= bh) continue;
                        const int j = q[1] * bw + q[0];
                        if (label[j] < 0 && dark(at(x0 + q[0], y0 + q[1]))) {
                            label[j] = id;
                            stack.push_back(j);
                        }
                    }
                }
                b.x /= b.count, b.y /= b.count;
                b.edge = edge;
                blobs.push_back(b);
            }
        std::erase_if(blobs, [](const Blob& b) { return b.edge; });
        std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.count > b.count; });
        // Open eyes and the mouth are marks of about one size; shut eyes (a blink) are thin lines.
        if (blobs.size() >= 3 && blobs[2].count >= 6 && blobs[2].count * 2 >= blobs[0].count) {
            // The two marks farthest apart are the eyes; the third is the mouth.
            int ei = 0, ej = 1, m = 2;
            double best = -1;
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j) {
                    const double d = std::hypot(blobs[i].x - blobs[j].x, blobs[i].y - blobs[j].y);
                    if (d > best) best = d, ei = i, ej = j, m = 3 - i - j;
                }
            const double dx = std::fabs(blobs[ei].x - blobs[ej].x), dy = std::fabs(blobs[ei].y - blobs[ej].y);
            const double midX = (blobs[ei].x + blobs[ej].x) / 2, midY = (blobs[ei].y + blobs[ej].y) / 2;
            const bool sideBySide = dx > 2 * dy, mouthBelow = blobs[m].y > midY + 1 && std::fabs(blobs[m].x - midX) < dx / 3;
            face = sideBySide && mouthBelow ? Face::Upright : Face::Turned;
            std::printf("%s: eyes at (%.1f, %.1f) and (%.1f, %.1f), mouth at (%.1f, %.1f) in a %dx%d face: %s\n", file,
                        blobs[ei].x, blobs[ei].y, blobs[ej].x, blobs[ej].y, blobs[m].x, blobs[m].y, bw, bh,
                        face == Face::Upright ? "upright" : "TURNED");
        } else {
            std::printf("%s: the face's marks are not all visible (a blink?)\n", file);
        }
    } else {
        std::printf("%s: no face found where the character stands\n", file);
    }
    stbi_image_free(img);
    return face;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: character_png_check FILE...\n");
        return 2;
    }
    int upright = 0, turned = 0;
    for (int i = 1; i < argc; ++i) {
        const Face f = Classify(argv[i]);
        upright += f == Face::Upright;
        turned += f == Face::Turned;
    }
    const bool ok = upright > 0 && turned == 0;
    std::printf("%s\n", ok ? "character picture ok" : "character picture WRONG: the face is not upright");
    return ok ? 0 : 1;
}
