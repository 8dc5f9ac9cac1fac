#pragma once
// The renderer of one panorama on an OpenGL ES 3 context: frame targets, the thirteen programs
// (those of the flight game, shadows and AR only in their modes, the final one without depth blur
// only with the blur), fixed buffers and textures, the landscape textures and mesh blocks handed
// over by the loading pipeline, and the frame.
#include <GLES3/gl3.h>
// After gl3.h, which it builds on.
#include <GLES2/gl2ext.h>

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "render/AerialPerspective.h"
#include "render/GlProgram.h"
#include "render/GlSurface.h"
#include "render/MovingViewBlur.h"
#include "render/RendererSettings.h"
#include "scene/ArState.h"
#include "scene/FrameState.h"
#include "scene/PanoramaRenderer.h"
#include "scene/SceneModel.h"
#include "terrain/ChunkLevelChoice.h"
#include "terrain/Frustum.h"
#include "terrain/MeshLevels.h"
#include "terrain/ReliefShadow.h"

namespace render {

// Every GL object name the renderer made, for tear-down and its checks.
struct GlObjectNames {
  std::vector<GLuint> buffers, textures, framebuffers, renderbuffers, programs, shaders;
};

// The scene model's first values for a renderer of these settings (near and far planes, the
// flight game's torch, the blur and shadow amounts, the moon's size).
scene::FrameState initialFrameState(const RendererSettings& settings, const scene::RendererCreation& creation);

class OpenGLView : public scene::PanoramaRenderer {
 public:
  // `width` × `height` is the view size in points; targets are `resolution` times that. Every
  // frame draws what `model` holds then (it must outlive the view); `initialFrameState` gives the
  // model its first values for these settings.
  OpenGLView(std::shared_ptr<GlSurface> surface, int width, int height, const scene::RendererCreation& creation,
             const scene::SceneModel& model, const RendererSettings& settings);
  ~OpenGLView() override;
  OpenGLView(const OpenGLView&) = delete;
  OpenGLView& operator=(const OpenGLView&) = delete;
  // Why the view could not be made (no GL context, a shader, an image); nothing when it was.
  // A view with an error draws nothing: its maker ends it and says why.
  const std::optional<platform::Error>& startError() const { return startError_; }

  // ---- uploads from the loading pipeline ----------------------------------------------------
  void createLandscapeTexture(int textureIndex, std::vector<uint8_t> rgba, int width, int height,
                              int neighboorsImagesNumber) override;
  void initVertexArray(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                       int indexCount, const terrain::MeshBounds& meshFrustum) override;
  // The far field's blocks follow the loaded ones; they are drawn in a depth range of their own
  // behind the loaded blocks' (which lie nearer along every line of sight from inside them), with a
  // projection that reaches `reach` metres, and only by the panorama's own camera.
  void initFarField(std::vector<terrain::FarFieldBlock> blocks, std::vector<uint8_t> rgb, int width, int height,
                    float reach) override;
  int farFieldBlocks() const { return farCount_; }
  // New star, constellation line and drawing arrays (buffers overwritten in place; counts beyond
  // the buffers' first size are cut); the moon vertex only when given.
  void updateStars(const std::vector<float>& stars, int starSize, const std::vector<float>& linkedStars,
                   int linkedStarSize, const std::vector<float>& constellationImage, int constellationImageSize,
                   const float* moonVertex);
  void createNoiseTexture();

  // ---- frame clock ------------------------------------------------------------------------------
  void startRunLoop() override;
  void stopRunLoop() override;
  bool running() const { return frameTimer_ != 0; }
  // Asked before each frame of the run loop: false skips that frame (a window at rest draws none).
  void setFrameGate(std::function<bool()> gate) { frameGate_ = std::move(gate); }
  // One frame: camera, terrain, background where the terrain leaves it, final composition, present.
  void render();

  // ---- the frame being drawn (the last one between frames) ---------------------------------------
  const scene::FrameState& frame() const { return frame_; }
  // The unit vector of the view direction (scene axes) of that frame.
  const std::array<float, 3>& eyeVector() const { return eyeVector_; }
  // A new time of day: the sky arrays go to their buffers, the light values to the handler that
  // writes the lighting (the render modes).
  void updateSky(const scene::SkyUpdate& sky) override {
    updateStars(sky.stars, sky.starsSize, sky.linkedStars, sky.linkedStarsSize, sky.constellationImage,
                sky.constellationImageSize, sky.moonVertices.size() >= 4 ? sky.moonVertices.data() : nullptr);
    if (skyLightHandler_) skyLightHandler_(sky);
  }
  void setSkyLightHandler(std::function<void(const scene::SkyUpdate&)> handler) {
    skyLightHandler_ = std::move(handler);
  }
  // The flight game's plane shadow: a depth pass seen from the sun over the caster's square (set
  // below), which the terrain then samples. Nothing is drawn outside the flight game, without a
  // caster, in AR mode or with the sun below the horizon; the terrain then shows no shadow.
  void computeShadowMap() override;

  // ---- flight game ---------------------------------------------------------------------------
  // A plane view's camera instead of the panorama's angles (none: the panorama camera).
  struct LookAt {
    float eye[3], target[3], up[3];
  };
  void setPlaneCamera(std::optional<LookAt> camera) { planeCamera_ = camera; }
  // Drawn into the scene after the landscape (depth test on), and over the finished frame.
  void setScenePass(std::function<void()> pass) { scenePass_ = std::move(pass); }
  void setOverlayPass(std::function<void()> pass) { overlayPass_ = std::move(pass); }
  // What casts the shadow: `draw` draws it with the "shadow" program and the depth matrices below,
  // into a square of `radius` metres round `centre` (world metres) seen from the sun. An empty
  // `draw` turns the shadow off.
  void setShadowCaster(std::function<void()> draw) { shadowCaster_ = std::move(draw); }
  void setShadowFocus(const glm::vec3& centre, float radius) {
    shadowCentre_ = centre;
    shadowRadius_ = radius;
  }
  const float* projectionDepth() const { return projectionDepth_; }
  const float* modelViewDepth() const { return modelViewDepth_; }
  // The last frame drew a shadow map that the terrain sampled.
  bool shadowMapDrawn() const { return shadowMapDrawn_; }
  // Side of the square shadow target in pixels.
  static constexpr int kShadowMapSize = 512;
  // The shadows the relief casts in the sun (with reliefShadows): the loaded blocks' heights and
  // the lit share for the sun of the last frame drawn (none before one was drawn), and how many
  // times that share was computed (again only when the sun moved or a block changed).
  const terrain::ReliefShadow* reliefShadow() const { return reliefShadow_.get(); }
  int reliefShadowComputations() const { return reliefShadowComputations_; }
  // The relief shadows' grid: metres each way from the start position, and its cell.
  static constexpr float kReliefShadowHalfExtent = 30000, kReliefShadowSpacing = 100;

  // ---- AR mode ---------------------------------------------------------------------------------
  // The AR values the AR controller writes between frames (matrices, viewport, picture planes).
  scene::ArState& arState() { return arState_; }
  const scene::ArState& arState() const { return arState_; }
  void setArMatrices(const glm::mat4& projection, const glm::mat4& camera, const glm::mat4& model) {
    arState_.arProjection = projection;
    arState_.arCamera = camera;
    arState_.arModel = model;
  }
  // The camera picture pass: uploads a new picture's planes (luma, chroma) and draws the picture
  // into the AR target, live or frozen; without a picture the target is only cleared.
  void buildARFrame();
  // The AR target's pixels, RGBA rows from the top (empty without AR targets).
  std::vector<uint8_t> readARPixels() const;

  // The view's new size in points (a resized window): the frame targets take it, the next frame
  // is drawn at it. Nothing changes at the same size.
  void resize(int width, int height);
  const RendererSettings& settings() const { return settings_; }
  int widthResolution() const { return widthResolution_; }
  int heightResolution() const { return heightResolution_; }
  int meshSize() const { return meshSize_; }
  float fps() const { return fps_; }
  const float* projection() const { return projection_; }
  const float* originModelView() const { return originModelView_; }
  const float* modelView() const { return modelView_; }
  int frustumDetectionCount() const { return frustumDetectionCount_; }
  // The view jumped: the next frame selects its blocks with its own frustum and chooses the
  // chunks' levels afresh, as a first frame would.
  void viewJumped() {
    frustumDetectionCount_ = 0;
    chunkLevels_.forget();
    reducedChunkLevels_.forget();
    movingBlur_.forget();
  }
  // Blocks drawn by the last frame, in order.
  const std::vector<int>& drawnBlocks() const { return drawnBlocks_; }
  // Milliseconds of the last frame's background, terrain and final passes, measured when
  // timePasses is on (each pass is then waited for, which costs a little overlap): elapsed time,
  // and the processor time of the whole process (all renderer threads), which a busy machine
  // disturbs far less.
  struct PassTimes {
    double background = 0, terrain = 0, final = 0;
    double backgroundCpu = 0, terrainCpu = 0, finalCpu = 0;
  };
  bool timePasses = false;
  // Whether the next frame's terrain may use the landscape program without design colour, torch,
  // valley fog, attenuation and facet normals: real mode, a sun bright enough that the torch
  // weighs nothing, no valley fog, no attenuation, and (lit) vertex normals in every block. The
  // picture is the same; usePlainSunlitLandscape off always takes the full program.
  bool plainSunlitTerrain() const;
  bool usePlainSunlitLandscape = true;
  // Whether a block's chunks go to the driver in one call (where it can take several index ranges
  // at once); off, or without the driver's support, one call per range. The picture is the same.
  bool useMultiDraw = true;
  bool driverDrawsRangesTogether() const { return multiDrawElements_ != nullptr; }
  // Whether the depth blur is left out of the frames drawn while the camera moves and faded back in
  // once it rests (MovingViewBlur): on for a software renderer, where the blur costs up to a third
  // of a frame; off, every frame has the whole blur. The still picture is the same.
  bool sharpWhileMoving = false;
  // The share of the depth blur the last frame had (1 without the rule or without the blur).
  float lastBlurWeight() const { return lastBlurWeight_; }
  // Whether the frames drawn while the panorama's camera moves draw the scene at
  // kMovingResolutionScale of the frame's width and height, which the final pass scales up to the
  // frame: on for a software renderer, where the scene's pixels weigh most in a frame. The levels of
  // detail then keep their tolerances in the pixels drawn. A frame whose camera rests, the first one
  // and one after a jump are drawn whole; the flight game and AR always are.
  bool reducedWhileMoving = false;
  static constexpr float kMovingResolutionScale = 0.5f;
  // Whether the last frame's scene was drawn at the reduced resolution.
  bool lastFrameReduced() const { return frameReduced_; }
  const PassTimes& passTimes() const { return passTimes_; }
  // Terrain triangles drawn by the last frame.
  long trianglesDrawn() const { return trianglesDrawn_; }
  // Index ranges of the last frame's terrain, each a draw of its own or a part of a block's one call.
  long terrainDraws() const { return terrainDraws_; }
  // Blocks in the order the last frame drew them (nearest first with levels of detail).
  const std::vector<int>& blockDrawOrder() const { return blockDrawOrder_; }
  const GlProgram& program(const std::string& name) const;
  GlObjectNames glObjects() const;
  GLuint finalFramebuffer() const { return finalFBO_; }
  // Where the last frame's final pass drew: the final target, or the window's framebuffer (0).
  GLuint lastFinalTarget() const { return lastFinalTarget_; }
  // The finished frame, RGBA rows from the top.
  std::vector<uint8_t> readFinalPixels() const;
  // The last frame's scene target before the screen-space pass, RGBA rows from the top; its alpha
  // is 255 where the sky shows and the terrain's distance elsewhere. A frame drawn at the reduced
  // resolution has the reduced scene (lastFrameReduced).
  std::vector<uint8_t> readScenePixels() const;
  // Per column of the last frame's scene, the first row from the top where terrain shows (the
  // height when none does).
  std::vector<int> skyline() const;

 private:
  bool plainSunlitTerrain(const scene::FrameState& frame) const;
  void createFrameTargets();
  void createReducedSceneTarget();
  // This frame's scene target and its size (the reduced one while the view moves).
  GLuint frameSceneFBO() const { return frameReduced_ ? reducedSceneFBO_ : sceneFBO_; }
  int sceneWidth() const { return frameReduced_ ? reducedWidth_ : widthResolution_; }
  int sceneHeight() const { return frameReduced_ ? reducedHeight_ : heightResolution_; }
  bool shadowsOn() const { return settings_.useShadows == 1 && settings_.planeGameMode; }
  void compileShaders();
  void fail(const platform::Error& error);
  GLuint textureOrFail(platform::Result<GLuint> texture);
  void createBuffers(const scene::RendererCreation& creation);
  void setInitialValues();
  void deleteEverything();
  std::vector<uint8_t> readPixels(GLuint framebuffer, int width, int height) const;
  void makeLevels(int block, const std::vector<float>& vertices, int vertexCount, const std::vector<uint32_t>& indices,
                  int indexCount);
  void uploadBlock(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                   int indexCount, const terrain::MeshBounds& meshFrustum);
  void uploadFarBlock(int block, terrain::FarFieldBlock b);
  bool farFieldDrawn() const;
  // Metres of the scene's stored distance 1: the far field's reach when it is drawn.
  float depthMetres() const { return farFieldDrawn() ? std::max(farReach_, frame_.zFar) : frame_.zFar; }

  // Frame passes.
  void computeCameraMatrices();
  void followCameraMotion();
  void drawSky();
  // The air of this frame: the preset's share of it in the light of the hour.
  AirUniforms air() const;
  void drawStarsAndLinkedStars();
  void drawMoon();
  void drawLandscape();
  // The relief's shadows for this frame's sun: computed again when the sun moved or a block
  // changed, then uploaded; whether the terrain should sample them.
  bool updateReliefShadow();
  void selectBlocks();
  void drawBlocksWhole(const std::vector<int>& drawn);
  void drawBlocksByLevel(const std::vector<int>& drawn, const float* projection);
  void bindBlock(int block);
  void renderFinal();
  void drawScreenQuad(const GlProgram& program);
  void uploadARPicture();
  void setPictureFilter(GLint filter);
  void computeFrozenQuad();
  float landscapeAltitude() const;

  std::shared_ptr<GlSurface> surface_;
  std::optional<LookAt> planeCamera_;
  std::function<bool()> frameGate_;
  std::function<void()> scenePass_, overlayPass_, shadowCaster_;
  glm::vec3 shadowCentre_{0.0f};
  float shadowRadius_ = 20;
  bool shadowMapDrawn_ = false;
  RendererSettings settings_;
  std::optional<platform::Error> startError_;
  const scene::SceneModel* sceneModel_;
  scene::FrameState frame_;
  std::array<float, 3> eyeVector_{0, 0, -1};
  std::array<float, 2> pixelSize_{0, 0};  // one target pixel in the final pass's texture coordinates
  int meshSize_ = 0;
  int widthResolution_ = 0, heightResolution_ = 0;

  // Sky arrays' counts (the arrays themselves live in their buffers).
  int starSize_ = 0, linkedStarSize_ = 0, constellationImageSize_ = 0;
  int starCapacity_ = 0, linkedStarCapacity_ = 0, constellationImageCapacity_ = 0;
  std::string moonImage_;

  // Per-block tables.
  std::vector<int> vertexSize_, indiceSize_;
  std::vector<GLuint> vertexBuffer_landscape_, indexBuffer_landscape_;
  std::vector<terrain::MeshBounds> meshsFrustum_;
  // The far field: its blocks' place in the per-block tables, its texture, reach and projection;
  // the loaded blocks' reach from the start position.
  int farCount_ = 0;
  GLuint farTexture_ = 0;
  std::unique_ptr<terrain::ReliefShadow> reliefShadow_;
  GLuint reliefShadowTexture_ = 0;
  std::array<float, 3> reliefShadowSun_{0, 0, 0};
  bool reliefShadowStale_ = true;
  int reliefShadowComputations_ = 0;
  float farReach_ = 0, nearReach_ = 0;
  float farProjection_[16];
  std::vector<int> nearDrawn_, farDrawn_;
  // Levels of detail per block: one index buffer holding every level of every chunk, and its
  // index type (16 bits where the block's vertices allow).
  std::vector<GLuint> lodIndexBuffer_;
  std::vector<GLenum> lodIndexType_;
  std::vector<std::vector<terrain::MeshChunk>> lodChunks_;
  // Kept while the eye stands still: one for the whole frame, one for the reduced scene.
  terrain::ChunkLevelChoice chunkLevels_, reducedChunkLevels_;

  // Buffers.
  GLuint vertexBuffer_sky_ = 0, indexBuffer_sky_ = 0, vertexBuffer_stars_ = 0, vertexBuffer_linkStars_ = 0,
         vertexBuffer_constellationImage_ = 0, vertexBuffer_moon_ = 0, vertexBuffer_quad_ = 0, indexBuffer_quad_ = 0,
         vertexBuffer_quad2_ = 0;
  std::vector<float> quadVertices_;

  // Frame targets.
  GLuint finalFBO_ = 0, viewRenderbuffer_ = 0, sceneFBO_ = 0, shadowFBO_ = 0, arFBO_ = 0;
  GLuint textures_scene_[2] = {0, 0}, textures_shadow_[2] = {0, 0}, texture_ar_ = 0, textures_frameAr_[2] = {0, 0};

  // Textures.
  std::vector<GLuint> landscapeImageTextures_;
  GLuint landscapeNoiseImageTexture_ = 0, skyBoxTexture_ = 0, spriteTexture_ = 0, moonTexture_ = 0,
         constellationImageTexture_ = 0;

  // Programs, by name: sky, shadow, ar, landscape, stars, linkStars, constellationImage, moon,
  // cockpit, final, plane (the edges are drawn by the final program: there is no separate edge program).
  std::vector<GlProgram> programs_;
  const GlProgram* sky_ = nullptr;
  const GlProgram* landscape_ = nullptr;
  // The landscape program without design colour, torch, valley fog, attenuation and facet normals,
  // and the one the current frame's terrain is drawn with.
  const GlProgram* plainSunlitLandscape_ = nullptr;
  const GlProgram* terrainProgram_ = nullptr;
  // Blocks with at least one vertex without normal data.
  std::vector<bool> blockLacksNormals_;
  const GlProgram* stars_ = nullptr;
  const GlProgram* linkStars_ = nullptr;
  const GlProgram* constellationImage_ = nullptr;
  const GlProgram* moon_ = nullptr;
  const GlProgram* final_ = nullptr;
  const GlProgram* finalSharp_ = nullptr;  // the final program without depth blur (with it only)
  MovingViewBlur movingBlur_;
  float lastBlurWeight_ = 1;
  // The scene target of the frames drawn at the reduced resolution (made at the first of them).
  GLuint reducedSceneFBO_ = 0, textures_reducedScene_[2] = {0, 0};
  GLuint reducedFinalFBO_ = 0, reducedFinalRenderbuffer_ = 0;
  int reducedWidth_ = 0, reducedHeight_ = 0;
  bool frameReduced_ = false;

  // Matrices (column-major).
  float projectionQUAD_[16], modelViewQUAD_[16], projectionSky_[16], modelViewSky_[16], projection_[16], modelView_[16],
      model_[16], originModelView_[16], projectionDepth_[16], modelViewDepth_[16];
  terrain::Frustum frustum_;
  int frustumDetectionCount_ = 0;
  std::vector<int> drawnBlocks_;
  std::vector<int> blockDrawOrder_;
  long trianglesDrawn_ = 0, terrainDraws_ = 0;
  PFNGLMULTIDRAWELEMENTSEXTPROC multiDrawElements_ = nullptr;  // null where the driver lacks it
  std::vector<GLsizei> rangeCounts_;
  std::vector<const void*> rangeOffsets_;
  PassTimes passTimes_;
  GLuint lastFinalTarget_ = 0;

  scene::ArState arState_;
  unsigned long uploadedPictureSerial_ = 0;
  int uploadedW0_ = 0, uploadedH0_ = 0, uploadedW1_ = 0, uploadedH1_ = 0;
  GLint pictureFilter_ = GL_LINEAR;  // the luma plane's sampling

  std::function<void(const scene::SkyUpdate&)> skyLightHandler_;
  platform::RunLoop::TimerId frameTimer_ = 0;
  double previousTimestamp_ = 0;
  float fps_ = 0;
};

}  // namespace render
