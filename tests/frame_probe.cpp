// A test-only helper, preloaded into the unmodified program: it counts the program's buffer
// swaps as frames and, at the frames a test names, saves the picture, the bodies' poses, the
// resident memory or the time, or hands the program's own callbacks a key, a menu value or a
// window size between two frames.
//
//   FRAME_PROBE_DIR     folder the findings are written to
//   FRAME_PROBE_SCRIPT  steps "FRAME:ACTION" separated by spaces, e.g.
//                       "1:picture 1:pose 10:menu=1 11:picture 500:rss 900:reshape=1x1 1000:key=27"
//                       or "1:resize=1600x1200"
//
// picture writes frame-N.ppm (the back buffer just before it is shown); pose adds to poses.txt
// "N body m0 .. m15 p0 p5", the model-view matrix each solid is drawn with and the projection's
// horizontal and vertical scales; rss and clock add
// "N value" lines to rss.txt (kB) and clock.txt (CLOCK_MONOTONIC, ns, once the frame is shown);
// renderer adds the GL renderer and version to renderer.txt; mark writes frame-N.mark.
// key, menu and reshape run after frame N is shown, as GLUT would between two frames; resize=WxH
// asks GLUT to resize the window itself, which the frames after it are drawn at.
//
// A test may also ask for "the next frame" while the program runs: it creates the file request
// in the folder; the probe deletes it, saves the picture and poses of the next frame it draws,
// and then writes that frame's number to the file answer. A request holding a frame number asks
// for that frame instead, or for the next one if the program has already drawn it.
#include <GL/glut.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Action { picture, pose, rss, clock, renderer, mark, key, menu, reshape, resize };

struct Step {
    Action action;
    int first = 0;   // key, menu value or width
    int second = 0;  // height
};

struct Probe {
    bool loaded = false;
    bool answersRequests = false;  // only with a folder of the test's own
    std::string folder = ".";
    std::multimap<long, Step> steps;
    long frame = 1;  // the frame being drawn now; frames count from 1
    long requestedFrame = 0;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*menu)(int) = nullptr;
};

Probe probe;

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool parseStep(const std::string& word, long& frame, Step& step)
{
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos)
        return false;
    frame = std::strtol(word.c_str(), nullptr, 10);
    const std::string action = word.substr(colon + 1, word.find('=') - colon - 1);
    const char* value = word.find('=') == std::string::npos ? "" : word.c_str() + word.find('=') + 1;
    static const std::map<std::string, Action> actions = {
        {"picture", Action::picture}, {"pose", Action::pose},   {"rss", Action::rss},
        {"clock", Action::clock},     {"mark", Action::mark},   {"key", Action::key},
        {"renderer", Action::renderer},
        {"menu", Action::menu},       {"reshape", Action::reshape}, {"resize", Action::resize}};
    const auto found = actions.find(action);
    if (found == actions.end())
        return false;
    step.action = found->second;
    step.first = static_cast<int>(std::strtol(value, nullptr, 10));
    if (const char* by = std::strchr(value, 'x'))
        step.second = static_cast<int>(std::strtol(by + 1, nullptr, 10));
    return true;
}

void load()
{
    if (probe.loaded)
        return;
    probe.loaded = true;
    if (const char* folder = std::getenv("FRAME_PROBE_DIR")) {
        probe.folder = folder;
        probe.answersRequests = true;
    }
    const char* script = std::getenv("FRAME_PROBE_SCRIPT");
    std::string word;
    for (const char* c = script ? script : "";; ++c) {
        if (*c == ' ' || *c == '\n' || *c == '\0') {
            long frame = 0;
            Step step{};
            if (!word.empty() && parseStep(word, frame, step))
                probe.steps.emplace(frame, step);
            word.clear();
            if (*c == '\0')
                break;
        } else {
            word += *c;
        }
    }
}

bool wanted(Action action)
{
    if (probe.frame == probe.requestedFrame && (action == Action::picture || action == Action::pose))
        return true;
    const auto range = probe.steps.equal_range(probe.frame);
    for (auto step = range.first; step != range.second; ++step)
        if (step->second.action == action)
            return true;
    return false;
}

std::string path(const std::string& name) { return probe.folder + "/" + name; }

// Written under a temporary name and renamed, so a test never reads half a file.
void writeWhole(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string temporary = path("." + name + ".part");
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
        if (!bytes.empty())  // a mark is an empty file, and fwrite may not take a null buffer
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        std::rename(temporary.c_str(), path(name).c_str());
    }
}

void appendLine(const char* name, const std::string& line)
{
    if (FILE* file = std::fopen(path(name).c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void savePicture()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());

    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<unsigned char> image(header.begin(), header.end());
    for (int row = height - 1; row >= 0; --row)  // GL counts rows from the bottom
        image.insert(image.end(), rows.begin() + static_cast<long>(row) * width * 3,
                     rows.begin() + static_cast<long>(row + 1) * width * 3);
    writeWhole("frame-" + std::to_string(probe.frame) + ".ppm", image);
}

void savePose(const char* body)
{
    GLfloat modelView[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    std::string line = std::to_string(probe.frame) + " " + body;
    char number[32];
    for (GLfloat value : modelView) {
        std::snprintf(number, sizeof number, " %.9g", static_cast<double>(value));
        line += number;
    }
    // The projection's horizontal and vertical scales, whose ratio is the aspect it draws with.
    for (GLfloat value : {projection[0], projection[5]}) {
        std::snprintf(number, sizeof number, " %.9g", static_cast<double>(value));
        line += number;
    }
    appendLine("poses.txt", line);
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

// Taken once the frame has been handed to the window system, so the time is when it was shown.
void recordClock()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    appendLine("clock.txt", std::to_string(probe.frame) + " " +
                                std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
}

void recordRenderer()
{
    const auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? reinterpret_cast<const char*>(value) : "unknown";
    };
    appendLine("renderer.txt", std::string(text(GL_RENDERER)) + ", OpenGL " + text(GL_VERSION));
}

void recordFindings()
{
    if (wanted(Action::renderer))
        recordRenderer();
    if (wanted(Action::picture))
        savePicture();
    if (wanted(Action::rss))
        appendLine("rss.txt", std::to_string(probe.frame) + " " + std::to_string(residentKilobytes()));
    if (wanted(Action::mark))
        writeWhole("frame-" + std::to_string(probe.frame) + ".mark", {});
    if (probe.frame == probe.requestedFrame) {
        const std::string number = std::to_string(probe.frame);
        writeWhole("answer", std::vector<unsigned char>(number.begin(), number.end()));
    }
}

// Checked between frames, so the whole of the next frame is recorded.
void takeRequest()
{
    if (!probe.answersRequests)
        return;
    // Taken by renaming it, so a request written meanwhile waits for the next check.
    const std::string taken = path(".request.taken");
    if (std::rename(path("request").c_str(), taken.c_str()) != 0)
        return;
    long first = 0;
    if (FILE* request = std::fopen(taken.c_str(), "r")) {
        if (std::fscanf(request, "%ld", &first) != 1)
            first = 0;
        std::fclose(request);
    }
    unlink(taken.c_str());
    probe.requestedFrame = std::max(probe.frame, first);
}

void runInput()
{
    const auto range = probe.steps.equal_range(probe.frame);
    for (auto entry = range.first; entry != range.second; ++entry) {
        const Step& step = entry->second;
        if (step.action == Action::key && probe.keyboard)
            probe.keyboard(static_cast<unsigned char>(step.first), 0, 0);
        else if (step.action == Action::menu && probe.menu)
            probe.menu(step.first);
        else if (step.action == Action::reshape && probe.reshape)
            probe.reshape(step.first, step.second);
        else if (step.action == Action::resize)
            glutReshapeWindow(step.first, step.second);
    }
}

template <typename Solid, typename... Args>
void drawSolid(const char* name, const char* body, Args... args)
{
    load();
    if (wanted(Action::pose))
        savePose(body);
    static Solid real = next<Solid>(name);
    real(args...);
}

}  // namespace

extern "C" {

void glutSwapBuffers()
{
    load();
    recordFindings();
    static auto real = next<void (*)()>("glutSwapBuffers");
    real();
    if (wanted(Action::clock))
        recordClock();
    runInput();
    ++probe.frame;
    takeRequest();
}

void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    probe.keyboard = callback;
    static auto real = next<void (*)(void (*)(unsigned char, int, int))>("glutKeyboardFunc");
    real(callback);
}

void glutReshapeFunc(void (*callback)(int, int))
{
    probe.reshape = callback;
    static auto real = next<void (*)(void (*)(int, int))>("glutReshapeFunc");
    real(callback);
}

int glutCreateMenu(void (*callback)(int))
{
    probe.menu = callback;
    static auto real = next<int (*)(void (*)(int))>("glutCreateMenu");
    return real(callback);
}

void glutAddMenuEntry(const char* label, int value)
{
    load();
    appendLine("menu.txt", std::to_string(value) + " " + label);
    static auto real = next<void (*)(const char*, int)>("glutAddMenuEntry");
    real(label, value);
}

void glutSolidTeapot(double size)
{
    drawSolid<void (*)(double)>("glutSolidTeapot", "teapot", size);
}

void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    drawSolid<void (*)(double, GLint, GLint)>("glutSolidSphere", "sphere", radius, slices, stacks);
}

void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings)
{
    drawSolid<void (*)(double, double, GLint, GLint)>("glutSolidTorus", "torus", innerRadius,
                                                      outerRadius, sides, rings);
}

}  // extern "C"
