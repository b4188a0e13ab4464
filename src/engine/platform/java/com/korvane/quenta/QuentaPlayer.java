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

    /**
     * How many threads the native layer is running besides the caller: the live threads of the
     * caller's thread group. Threads an SDK starts join the group of the thread that starts them;
     * the VM's own threads live in other groups.
     */
    public static int busyThreads() {
        Thread self = Thread.currentThread();
        ThreadGroup group = self.getThreadGroup();
        Thread[] threads = new Thread[group.activeCount() + 16];
        int count = group.enumerate(threads, true);
        int busy = 0;
        for (int i = 0; i < count; ++i)
            if (threads[i] != self && threads[i].isAlive())
                ++busy;
        return busy;
    }
}
