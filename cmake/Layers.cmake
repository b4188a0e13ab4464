# The layer order of the source folders: what each folder may use directly. What a used folder
# may use comes along, so list only the folders the code names itself. Arrows point down only:
# engine folders use engine folders, `lua` uses the engine, `framework` uses `lua` and the engine,
# the host folders and the game folders use them, and a game folder uses another game folder only
# where the dependency is real (the camera rig is a `scene` behaviour). Every grant is used by an
# include of its folder; the check reports one that is not.
#
# Both the build (a library linking a folder it may not use is a configure error; each library
# sees only its own and its dependencies' headers) and scripts/check-layers.py (includes and
# links of src/ and tests/) read this table. To let a folder use another, add the other here,
# below the folder's own line comment if the reason is not obvious.
#
# `engine` stands for every engine folder.

# The engine layer.
tessary_layer(engine/core)
tessary_layer(engine/reflect USES engine/core)
tessary_layer(engine/scene USES engine/reflect)
tessary_layer(engine/serial USES engine/scene)
tessary_layer(engine/input USES engine/scene)
tessary_layer(engine/platform USES engine/scene)
tessary_layer(engine/render USES engine/scene)
tessary_layer(engine/anim USES engine/render)
# Fonts keep their glyphs in a texture.
tessary_layer(engine/text USES engine/render)
# Bundles hold templates and scenes, textures, materials and animation assets.
# The web view reads the pointer to scroll and follow links.
tessary_layer(engine/content USES engine/serial engine/platform engine/render engine/anim engine/text engine/input)
# Sounds are bundle assets; the listener is a camera.
tessary_layer(engine/audio USES engine/content engine/render)
tessary_layer(engine/physics USES engine/scene)
tessary_layer(engine/nav USES engine/physics engine/render)
tessary_layer(engine/ui USES engine/text engine/input)

# The binding layer and the host framework.
tessary_layer(lua USES engine)
tessary_layer(framework USES lua engine)

# Host folders: files, assets, scripting, startup.
tessary_layer(files USES framework engine)
tessary_layer(assets USES framework engine)
# LuaBehaviour and Util read files through the file tools.
tessary_layer(scripting USES files framework engine)
tessary_layer(startup USES scripting files assets framework engine)

# Game folders: scene, camera, cutscene, ui, bridges.
tessary_layer(scene USES lua engine)
# The rig is a GBehaviour, and fills the battle camera slot and the material tween hook that the
# scene objects read.
tessary_layer(camera USES scene lua engine)
tessary_layer(cutscene USES framework lua engine)
# The guide helper fills the UI camera slot that the scene objects read.
tessary_layer(ui USES scene lua engine)
# The ad picture cache names its files by the MD5 of their address.
tessary_layer(bridges USES files lua engine)

# What runs only for an author: the console, reload on save, recording, the debugger, the profiler.
tessary_layer(devtools USES framework lua engine)

# Tools: the packer writes what startup reads (signed files lists), the command uses everything.
tessary_layer(packer USES startup engine)
tessary_layer(app USES ALL)
