package com.korvane.quenta;

/**
 * The engine's side of the Java interface. Native code answers the game by asking the engine to
 * send a text to a method of a named scene object; the engine queues it and delivers it on its main
 * thread in the next frame. Any Java thread may call it.
 */
public final class QuentaPlayer {
    private QuentaPlayer() {}

    /** Registered by the engine when it starts the VM. */
    public static native void sendMessage(String objectName, String methodName, String text);
}
